// The application object: the launch sequence, first-launch seeding, background and foreground.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class AppDelegate : public engine::Application {
 public:
  /// `start_screen` empty: the splash; otherwise one of screen_names() (development, tests).
  explicit AppDelegate(std::string start_screen = "");
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationLostFocus() override;

  /// Writes the first-launch values unless the store already holds `coins`.
  static void seed_first_launch(engine::SettingsStore& settings);
  /// The screens a run can start on: "IntroLayer", "Main_page", "comic", "GameScene",
  /// "AfterGameScreen", "Store", "StoreCoins".
  static std::vector<std::string> screen_names();
  /// A new scene holding the named screen; null for an unknown name.
  static engine::Ptr<engine::Scene> scene_for(const std::string& screen);

 private:
  std::string start_screen_;
};
