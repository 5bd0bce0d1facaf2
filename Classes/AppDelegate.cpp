// The application object: prepares the director, seeds the first launch, runs the first
// screen, and stops and restarts the frame loop and the sound around background spells.
#include "AppDelegate.h"

#include <utility>

#include "screens/AfterGameScreen.h"
#include "store/CoinPurchases.h"
#include "run/GameScene.h"
#include "screens/IntroLayer.h"
#include "screens/MainPage.h"
#include "store/Store.h"
#include "store/StoreCoins.h"
#include "screens/Comic.h"

namespace {

// The progress a first launch starts from, in the order it is written.
const std::pair<const char*, int> kFirstLaunchValues[] = {
    {"coins", 500},        {"distance", 0},       {"total_distance", 0}, {"best_distance", 0},
    {"cannon", 1},         {"gun", 1},            {"car", 1},            {"rocket", 1},
    {"booster", 0},        {"sound_on", 1},       {"monster_no", 0},     {"save_coins", 250},
    {"fb_coins", 0},       {"tw_coins", 0},       {"director_paused", 0}, {"total_cannons", 2},
    {"total_rockets", 1},  {"monster_on_screen", 0}, {"add_counter", 1}, {"comic_show", 0},
};

}  // namespace

AppDelegate::AppDelegate(std::string start_screen) : start_screen_(std::move(start_screen)) {}

void AppDelegate::seed_first_launch(engine::SettingsStore& settings) {
  // The presence of `coins` marks a store that has been seeded: a balance of 0 is a real
  // balance, not a fresh install.
  if (settings.has("coins")) return;
  // A store without `coins` but with other keys is one whose damaged file was partly
  // recovered: keep what was recovered and fill in only what is missing.
  for (const auto& [key, value] : kFirstLaunchValues)
    if (!settings.has(key)) settings.setInt(key, value);
}

std::vector<std::string> AppDelegate::screen_names() {
  return {"IntroLayer", "Main_page", "comic", "GameScene", "AfterGameScreen", "Store", "StoreCoins"};
}

engine::Ptr<engine::Scene> AppDelegate::scene_for(const std::string& screen) {
  if (screen == "IntroLayer") return IntroLayer::scene();
  if (screen == "Main_page") return MainPage::scene();
  if (screen == "comic") return Comic::scene();
  if (screen == "GameScene") return GameScene::scene();
  if (screen == "AfterGameScreen") return AfterGameScreen::scene();
  if (screen == "Store") return Store::scene();
  if (screen == "StoreCoins") return StoreCoins::scene();
  return nullptr;
}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::get();
  director->setDisplayStats(false);
  seed_first_launch(director->settings());
  // A paid coin pack is credited whichever screen shows when the store's answer arrives.
  CoinPurchases::install();
  director->setAnimationInterval(1.0 / 60.0);
  engine::Ptr<engine::Scene> first = scene_for(start_screen_.empty() ? "IntroLayer" : start_screen_);
  if (!first) first = IntroLayer::scene();
  director->runWithScene(first);
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  // Runs whatever `sound_on` holds: pausing silence is harmless.
  engine::Director* director = engine::Director::get();
  director->stopAnimation();
  director->audio().pauseMusic();
  director->audio().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
  engine::Director* director = engine::Director::get();
  director->startAnimation();
  director->audio().resumeMusic();
  director->audio().resumeAllEffects();
}

void AppDelegate::applicationLostFocus() {
  // A run in play pauses, as its pause button would, so that nothing is lost while the player
  // looks elsewhere; the player resumes it.
  if (auto* run = dynamic_cast<GameScene*>(engine::Director::get()->getRunningScreen())) run->pause_when_away();
}
