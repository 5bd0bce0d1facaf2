// The engine's sprite benchmark scene, shared by the desktop (bench_render) and the browser
// (bench/web): N sprites that spin for ever and walk a square, scattered the same way every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace bench {

// One sprite's motion: a spin of 360 degrees every `spin` seconds from `rot0`, and a square of
// side `side` walked from (x0, y0) right, up, left, down, each leg taking `leg` seconds.
struct Motion {
  float x0, y0, rot0, spin, side, leg;
  bool upright = false;  // never turns (the upright small-sprite case)

  float rotation(double t) const { return upright ? 0.0f : float(rot0 + 360.0 * t / spin); }
  engine::Vec2 position(double t) const {
    const double p = std::fmod(t, 4.0 * leg);
    const int k = std::min(3, int(p / leg));
    const float f = float((p - k * leg) / leg);
    switch (k) {
      case 0: return {x0 + side * f, y0};
      case 1: return {x0 + side, y0 + side * f};
      case 2: return {x0 + side * (1 - f), y0 + side};
      default: return {x0, y0 + side * (1 - f)};
    }
  }
};

// The same scattering every run over a `width` x `height` screen: a small linear congruential
// generator. Without `spin` the sprites stay upright.
inline std::vector<Motion> makeMotions(int count, int width, int height, bool spin = true) {
  uint32_t state = 12345u;
  auto unit = [&state] {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  };
  std::vector<Motion> out;
  out.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    Motion m;
    m.side = 20 + 60 * unit();
    m.x0 = 40 + (width - 80 - m.side) * unit();
    m.y0 = 40 + (height - 80 - m.side) * unit();
    m.rot0 = 360 * unit();
    m.spin = 1 + 3 * unit();
    m.leg = 0.25f + 0.5f * unit();
    m.upright = !spin;
    out.push_back(m);
  }
  return out;
}

// The engine's version: a scene of sprites, each running a repeat-forever rotation and a
// repeat-forever sequence of four moves.
inline engine::Ptr<engine::Scene> makeScene(const std::vector<Motion>& motions, std::vector<engine::Sprite*>& sprites,
                                            const std::string& picture) {
  using namespace engine;
  Ptr<Scene> scene = Scene::create();
  sprites.clear();
  for (const Motion& m : motions) {
    Ptr<Sprite> s = Sprite::create(picture);
    s->setPosition(m.x0, m.y0);
    s->setRotation(m.rotation(0));
    if (!m.upright) s->runAction(RepeatForever::create(RotateBy::create(m.spin, 360)));
    s->runAction(RepeatForever::create(Sequence::create({
        MoveBy::create(m.leg, Vec2(m.side, 0)),
        MoveBy::create(m.leg, Vec2(0, m.side)),
        MoveBy::create(m.leg, Vec2(-m.side, 0)),
        MoveBy::create(m.leg, Vec2(0, -m.side)),
    })));
    sprites.push_back(s.get());
    scene->addChild(s);
  }
  return scene;
}

}  // namespace bench
