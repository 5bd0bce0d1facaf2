// The typed sprite: kind table (starting power) and the animation catalogue of every kind.
#include "run/CustomSprite.h"

#include <cstdio>

namespace {

// Turns a kind number and a category into a sprite's starting power and its animation frames.
// `set_values` and `initialize_animations` are separate steps after `create`: until they run,
// power, kind and category are 0 and the animations are empty. Monster frame names come from one
// helper, used both to set a monster up and by `prefetch_monster`, so the pictures asked for ahead
// are the ones shown later.
std::string numbered(const char* prefix, int n) {
  char name[64];
  // A name longer than 63 characters is cut rather than written past the buffer.
  std::snprintf(name, sizeof name, "%s%d.png", prefix, n);
  return name;
}

std::string whole(const char* name) { return std::string(name) + ".png"; }

/// Frames prefix+from .. prefix+to, counting up or down.
void add_range(engine::Animation& a, const char* prefix, int from, int to) {
  int step = from <= to ? 1 : -1;
  // The end is tested after adding, so `to` is included and equal ends give one frame; 17 to 1
  // gives 17 frames.
  for (int i = from;; i += step) {
    a.addFrame(numbered(prefix, i));
    if (i == to) break;
  }
}

/// Monster 5's eleven frames: the idle picture three times around each of the two others.
void add_monster5_set(engine::Animation& a, const char* idle, const char* second, const char* third) {
  // The null closes the list with a last idle group: 3 + 1 + 3 + 1 + 3 = 11 frames.
  for (const char* middle : {second, third, static_cast<const char*>(nullptr)}) {
    for (int i = 0; i < 3; ++i) a.addFrame(whole(idle));
    if (middle) a.addFrame(whole(middle));
  }
}

/// Monster `c`'s moving frames (monster 5 in one of its two looks); its frame length into `delay`.
void add_monster_frames(engine::Animation& moving, int c, bool second_look, float& delay) {
  // `delay` is written only for monsters 5 and 7, so the caller must set it first; an unknown
  // number adds no frames.
  switch (c) {
    case 1: add_range(moving, "mons1", 1, 3); break;
    case 2: add_range(moving, "mons2", 1, 3); break;
    case 3: add_range(moving, "mons3", 1, 3); break;
    case 4: add_range(moving, "mons4", 1, 3); break;
    case 5:
      if (second_look)
        add_monster5_set(moving, "mons511", "mons512", "mons513");
      else
        add_monster5_set(moving, "mons51", "mons52", "mons53");
      delay = 0.5f;
      break;
    case 6: add_range(moving, "mons6", 1, 9); break;
    // Plays 1 2 3, 2 3 4, 3 2 1: nine frames at 0.2 s, 1.8 s a round.
    case 7:
      add_range(moving, "mons7", 1, 3);
      for (const char* name : {"mons72", "mons73", "mons74"}) moving.addFrame(whole(name));
      add_range(moving, "mons7", 3, 1);
      delay = 0.2f;
      break;
    default: break;
  }
}

}  // namespace

void CustomSprite::prefetch_monster(int c) {
  // Both of monster 5's looks: which one comes is rolled only when it appears.
  engine::Ptr<engine::Animation> frames = engine::Animation::create();
  float delay = 0;
  add_monster_frames(*frames, c, false, delay);
  if (c == 5) add_monster_frames(*frames, c, true, delay);
  engine::TextureCache& cache = engine::Director::get()->textures();
  // Repeated frames ask for the same name again: mons51 comes up nine times for monster 5.
  for (const std::string& name : frames->getFrames()) cache.prefetch(name);
  cache.prefetch(numbered("fireball_mons", c));
}

engine::Ptr<CustomSprite> CustomSprite::create(const std::string& file) {
  engine::Ptr<CustomSprite> sprite = engine::make<CustomSprite>();
  sprite->setTexture(file);
  return sprite;
}

CustomSprite::CustomSprite()
    : moving_animation(engine::Animation::create()),
      dying_animation(engine::Animation::create()),
      blood_animation(engine::Animation::create()) {}

CustomSprite::~CustomSprite() = default;

void CustomSprite::set_values(int new_type, int new_category) {
  category = new_category;
  type = new_type;
  switch (type) {
    case kind::ground_run:
    case kind::bird:
    case kind::fireball:
      power = 100;
      break;
    case kind::ground_stone:
    case kind::ground_sword:
    case kind::ground_fire:
    case kind::missile:
    case kind::ground_army:
    case kind::ground_vick:
    case kind::ground_monster:
      power = 500;
      break;
    case kind::witch:
      power = 1000;
      break;
    case kind::monster:
      switch (category) {
        case 1: power = 20000; break;
        case 2: power = 40000; break;
        case 3: power = 100000; break;
        case 4: case 5: case 6: case 7: power = 200000; break;
        default: break;  // unknown monster: keeps its power
      }
      break;
    default:
      break;  // unknown kind: keeps its power
  }
}

// Frames are appended, so call this once per sprite; a second call would double the sequences. It
// works from its arguments, not from the stored `type` and `category`.
void CustomSprite::initialize_animations(int t, int c) {
  engine::Animation& moving = *moving_animation;
  float delay = 0.1f;
  switch (t) {
    case kind::ground_run: add_range(moving, "run", 17, 1); delay = 0.08f; break;
    case kind::ground_stone: add_range(moving, "stone", 17, 1); delay = 0.08f; break;
    case kind::ground_sword: add_range(moving, "sord", 17, 1); delay = 0.08f; break;
    case kind::ground_fire: add_range(moving, "fire", 17, 1); delay = 0.08f; break;
    case kind::witch: add_range(moving, "witch", 1, 3); break;
    case kind::bird: add_range(moving, "bird", 1, 4); break;
    case kind::missile: add_range(moving, "missile", 1, 3); break;
    case kind::ground_army: add_range(moving, "army", 18, 1); delay = 0.08f; break;
    case kind::ground_vick: add_range(moving, "vick", 12, 1); delay = 0.12f; break;
    case kind::ground_monster: add_range(moving, "ground_monster", 3, 1); delay = 0.2f; break;
    case kind::monster:
      // Two looks for monster 5, picked from the system's own random source.
      if (c == 5) variant_roll = int(engine::systemRandom().next() % 100);
      add_monster_frames(moving, c, c == 5 && variant_roll > 49, delay);
      break;
    default: break;  // the fireball keeps its picture
  }
  if (!moving.getFrames().empty()) {
    moving.setDelayPerUnit(delay);
    moving.setRestoreOriginalFrame(true);
  }

  const bool ground = (t >= kind::ground_run && t <= kind::ground_fire) ||
                      (t >= kind::ground_army && t <= kind::ground_monster);
  // Other kinds keep an empty dying animation, even those whose row in EnemyKinds says Falls.
  if (ground) {
    add_range(*dying_animation, "shot", 1, 4);
    // Four frames at 0.14 s last 0.56 s, the removal delay of the first four ground kinds in
    // EnemyKinds; change them together.
    dying_animation->setDelayPerUnit(0.14f);
    dying_animation->setRestoreOriginalFrame(true);
  }

  add_range(*blood_animation, "poof_cloud", 0, 6);
  blood_animation->setDelayPerUnit(0.1f);
  blood_animation->setRestoreOriginalFrame(true);
}
