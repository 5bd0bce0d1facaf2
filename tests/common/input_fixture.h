// The shared host's keys and pad on their own: a director with null drawing and recording audio,
// the host services, the touch router and the input, and a way to run a screen of the test's.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "screens/Screen.h"
#include "engine/render/null_graphics.h"
#include "host_services.h"
#include "input.h"
#include "session.h"

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics_.addFont("SketchBlock.ttf");
    engine::Services s;
    s.graphics = &graphics_;
    s.audio = &audio_;
    s.bridge = &bridge_;
    engine::Director::get()->setServices(s);
    engine::Director::get()->setWinSize({1024, 768});
    host::HostServices::Setup setup;
    setup.leaderboardPath = "/nonexistent/board.txt";
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    touches_ = std::make_unique<host::TouchRouter>(*services_);
    input_ = std::make_unique<host::Input>(*services_, *touches_, nullptr);
  }
  void TearDown() override {
    input_.reset();
    touches_.reset();
    services_.reset();
    engine::Director::reset();
  }
  /// Runs `screen` (already set up) as the first scene, one frame in.
  static void runScreen(engine::Ptr<Screen> screen) {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director::get()->runWithScene(scene);
    engine::Director::get()->mainLoop(1.0f / 60);
  }

  engine::NullGraphics graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
  std::unique_ptr<host::HostServices> services_;
  std::unique_ptr<host::TouchRouter> touches_;
  std::unique_ptr<host::Input> input_;
};
