// Shared set-up for the scene-graph tests: a director with a recording backend and a running scene.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/render/null_graphics.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"

namespace enginetest {

using namespace engine;

/// NullGraphics that also keeps every draw call of the current frame.
class RecordingGraphics : public NullGraphics {
 public:
  struct Draw {
    const Texture* texture;
    std::vector<Vertex> vertices;
    BlendFunc blend;
  };
  void beginFrame(Size s) override {
    NullGraphics::beginFrame(s);
    draws.clear();
  }
  void drawTriangles(const Texture* t, const Vertex* v, int count, BlendFunc b) override {
    NullGraphics::drawTriangles(t, v, count, b);
    draws.push_back({t, std::vector<Vertex>(v, v + count), b});
  }
  void prefetchTexture(const std::string& name) override { prefetched.push_back(name); }
  std::vector<Draw> draws;
  std::vector<std::string> prefetched;
};

/// How many times tracked nodes were destroyed. Shared with the nodes, so a node the director
/// frees only in TearDown, after the test body has returned, still counts somewhere alive.
using DeathCount = std::shared_ptr<int>;
inline DeathCount deathCount() { return std::make_shared<int>(0); }

/// A node that counts its destructions, to see when the tree lets go of it.
template <class Base = Node>
class Tracked : public Base {
 public:
  explicit Tracked(DeathCount destroyed) : destroyed_(std::move(destroyed)) {}
  ~Tracked() override { ++*destroyed_; }

 private:
  DeathCount destroyed_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    graphics.addPicture("a.png", 100, 50);
    graphics.addPicture("b.png", 40, 20);
    graphics.addPicture("f1.png", 10, 10);
    graphics.addPicture("f2.png", 12, 12);
    graphics.addPicture("f3.png", 14, 14);
    graphics.addFont("font.ttf");
    Services s;
    s.graphics = &graphics;
    director()->setServices(s);
    director()->setWinSize({1024, 768});
  }
  void TearDown() override { Director::reset(); }

  static Director* director() { return Director::get(); }

  /// Runs a new scene holding a new screen; returns the screen.
  Ptr<Layer> runScreen() {
    Ptr<Scene> scene = Scene::create();
    Ptr<Layer> screen = Layer::create();
    scene->addChild(screen);
    director()->runWithScene(scene);
    return screen;
  }

  /// Runs `n` frames of `dt` seconds.
  static void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) Director::get()->mainLoop(dt);
  }

  RecordingGraphics graphics;
};

}  // namespace enginetest
