// The sprite benchmark scene shared by the desktop and the browser comparison: `count` copies
// of one picture scattered over the screen, each turning for ever and swaying left and right.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace bench {

inline engine::Ptr<engine::Scene> makeSpriteField(int count, engine::Size screen, const char* picture) {
  using namespace engine;
  Ptr<Scene> scene = Scene::create();
  uint32_t seed = 2024u;
  auto next = [&seed](float range) {  // the same field in every build: a fixed generator
    seed = seed * 1103515245u + 12345u;
    return range * float((seed >> 9) & 0xFFFF) / 65536.0f;
  };
  for (int i = 0; i < count; ++i) {
    Ptr<Sprite> s = Sprite::create(picture);
    s->setPosition(30 + next(screen.width - 60), 30 + next(screen.height - 60));
    s->setRotation(next(360));
    const float sway = 10 + next(50), beat = 0.3f + next(0.6f);
    s->runAction(RepeatForever::create(RotateBy::create(1 + next(2), 360)));
    s->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(beat, Vec2(sway, 0)), MoveBy::create(beat, Vec2(-sway, 0))})));
    scene->addChild(s);
  }
  return scene;
}

}  // namespace bench
