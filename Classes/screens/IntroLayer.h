// The splash screen: one full-screen picture for a second, then a white fade to the main page.
#pragma once

#include "screens/Screen.h"
#include "engine/engine.h"

class IntroLayer : public Screen {
 public:
  template <class T>
  using Ptr = engine::Ptr<T>;

  /// A new scene holding a new splash screen.
  static Ptr<engine::Scene> scene();
  /// A new splash screen, set up; null when set-up fails.
  static Ptr<IntroLayer> create();

  bool init() override;
  std::string screenName() const override { return "IntroLayer"; }

  /// Timer call: leaves the splash for the main page (once).
  void makeTransition();
};
