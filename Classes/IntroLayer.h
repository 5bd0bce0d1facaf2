// The splash screen: one full-screen picture for a second, then a white fade to the main page.
#pragma once

#include "engine/engine.h"

class IntroLayer : public engine::Layer {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// A new scene holding a new splash screen.
  static Ptr<engine::Scene> scene();
  /// A new splash screen, set up; null when set-up fails.
  static Ptr<IntroLayer> create();
  ~IntroLayer() override;

  bool init() override;
  std::string screenName() const override { return "IntroLayer"; }
  json_t* inspectState() const override;

  /// Timer call: leaves the splash for the main page (once).
  void makeTransition();

  engine::Size screen_size;
  float scale_x = 0;
  float scale_y = 0;
};
