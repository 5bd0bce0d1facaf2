// The careful bot: reads the run's screen (positions, the health and monster bars, the weapon
// counters) and answers through the host's touch router, as a finger would.
#include "careful_bot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "run/CustomSprite.h"
#include "run/GameScene.h"
#include "rules/GameRules.h"
#include "session.h"

namespace bench {

namespace {

using policy::Point;

constexpr double kSlideIn = 0.7;           // the save-me prompt slides in for 0.5 s
constexpr double kEmergencySeconds = 1.5;  // threats this near count towards a crowd

Point at(const engine::Node& n) { return Point{n.getPositionX(), n.getPositionY()}; }

const engine::MenuItem* findButton(const Screen& screen, const engine::Node* root, ButtonRole role) {
  if (!root || !root->isVisible()) return nullptr;
  if (auto* b = dynamic_cast<const engine::MenuItem*>(root); b && screen.role_of(b) == role && b->isEnabled()) return b;
  for (const auto& c : root->getChildren())
    if (const engine::MenuItem* b = findButton(screen, c.get(), role)) return b;
  return nullptr;
}

// Whether a finger put down at `p` would land on a visible button of the run's screen (and
// press it) instead of aiming.
bool onButton(engine::Node* root, engine::Vec2 p) {
  if (!root || !root->isVisible()) return false;
  if (auto* b = dynamic_cast<const engine::MenuItem*>(root)) {
    const engine::Vec2 c = b->getWorldPosition();
    const engine::Rect box = b->getBoundingBox();
    return std::fabs(p.x - c.x) <= box.size.width / 2 + 8 && std::fabs(p.y - c.y) <= box.size.height / 2 + 8;
  }
  for (const auto& c : root->getChildren())
    if (onButton(c.get(), p)) return true;
  return false;
}

// Health a hit costs the car, by what runs into it: how much a target matters.
float danger(int type) {
  switch (type) {
    case kind::ground_run:
    case kind::bird: return 100;
    case kind::missile: return 500;
    default: return 200;
  }
}

}  // namespace

Hand Hand::seeded(uint32_t seed) {
  std::mt19937 g(seed);
  Hand h;
  h.reactionFrames = std::uniform_int_distribution<long>(6, 18)(g);
  h.aimError = std::uniform_real_distribution<float>(4, 16)(g);
  h.tapFrames = std::uniform_int_distribution<long>(12, 20)(g);
  h.seed = uint32_t(g());
  // Cannons; rockets; both in turn; damage first; a speed boost first.
  static const std::vector<int> ways[] = {{2}, {3}, {2, 3}, {4, 2}, {1, 2}};
  h.shopping = ways[std::uniform_int_distribution<size_t>(0, std::size(ways) - 1)(g)];
  return h;
}

Hand Hand::shopper() {
  Hand h;
  h.shopping = {2, 3};
  return h;
}

// In the shop: buys the next item it can pay for, one tap a few frames apart; false once the
// coins do not reach any item of the plan.
bool CarefulBot::shop(GameScene& game) {
  // A bounded number of taps, should one not take.
  if (hand_.shopping.empty() || nextItem_ > 200) return false;
  if (shopFrames_ % 6 != 0) return true;
  const run::RunView view = game.view();
  const int coins = engine::Director::get()->settings().getInt("coins");
  static const int prices[] = {0,
                               rules::kBoosterPrice,
                               rules::kCannonPrice,
                               rules::kRocketPrice,
                               rules::kDoubleDamagePrice,
                               rules::kTripleDamagePrice};
  for (size_t tries = 0; tries < hand_.shopping.size(); ++tries) {
    const int tag = hand_.shopping[nextItem_ % hand_.shopping.size()];
    ++nextItem_;
    if (tag < 1 || tag > 5 || coins < prices[tag]) continue;
    std::function<const engine::Node*(const engine::Node*)> find =
        [&](const engine::Node* n) -> const engine::Node* {
      if (!n || !n->isVisible()) return nullptr;
      if (dynamic_cast<const engine::MenuItem*>(n) && n->getTag() == tag) return n;
      for (const auto& c : n->getChildren())
        if (const engine::Node* b = find(c.get())) return b;
      return nullptr;
    };
    if (const engine::Node* button = find(view.shop)) {
      tap(button);
      return true;
    }
  }
  return false;
}

// Fires the rocket when something is on its row to hit: it then sweeps the whole screen, and
// blasts the monster wherever it is.
bool CarefulBot::fireRocket(GameScene& game) {
  auto& settings = engine::Director::get()->settings();
  const run::RunView view = game.view();
  if (view.cannon.flying || view.rocket.flying || settings.getInt("total_rockets") <= 0 || !view.rocket.button ||
      !view.rocket.button->isVisibleInTree())
    return false;
  const float row = 280 * game.scale_y;
  for (const run::EnemyView& seen : view.enemies) {
    const CustomSprite* e = seen.sprite;
    if (!e || !e->getParent()) continue;
    const float half = e->getContentSize().height * game.scale_y * 1.1f / 2;
    if (e->getPositionX() > 137 * game.scale_x && std::fabs(e->getPositionY() - row) < half) {
      tap(view.rocket.button);
      return true;
    }
  }
  return false;
}

bool CarefulBot::useWeapons(GameScene& game) {
  const run::RunView view = game.view();
  if (!view.monster_on || !view.monster_sprite || view.cannon.flying || view.rocket.flying) return false;
  auto& settings = engine::Director::get()->settings();
  const float sy = game.scale_y;
  const engine::Node& monster = *view.monster_sprite;
  const engine::Size ms = monster.getContentSize();
  if (settings.getInt("monster_on_screen") == 1 && fireRocket(game)) return true;
  if (settings.getInt("total_cannons") > 0 && hoverSince_ >= 0 && view.car_body && view.cannon.button &&
      view.cannon.button->isVisibleInTree()) {
    const std::optional<double> toBlast = policy::cannonSecondsToBlast(sy, game.screen_size.width < 1200);
    const Point car = at(*view.car_body);
    const engine::Size cs = view.car_body->getContentSize();
    const policy::Box area{car.x + cs.width * 0.75f * sy / 2, car.y - cs.height / 2 * sy / 2, cs.width * 3 * sy,
                           cs.height * 3 * sy};
    const policy::Box there{hover_.x - ms.width * sy / 2, hover_.y - ms.height * sy / 2, ms.width * sy,
                            ms.height * sy};
    const int number = settings.getInt("monster_no");
    const bool fast = number == 6 || number == 7;
    if (toBlast && policy::cannonHitsMonster(area, there, double(frames_ - hoverSince_) / 60.0, fast ? 0.6 : 0.8,
                                             fast ? 1.2 : 2.0, *toBlast)) {
      tap(view.cannon.button);
      return true;
    }
  }
  return false;
}

void CarefulBot::play(GameScene& game) {
  if (useWeapons(game)) return;
  const run::RunView view = game.view();
  const float sx = game.scale_x, sy = game.scale_y;
  const float width = game.screen_size.width, height = game.screen_size.height;
  const Point muzzle{380 * sx, 365 * sy};
  const Point origin = view.car_body ? at(*view.car_body) : Point{};
  engine::Ptr<engine::Texture> close = engine::Director::get()->textures().get("CloseNormal.png");
  const float farX = width + (close ? float(close->width()) : 0.0f) / 2;
  const int most = view.max_health;
  const bool hurt = view.health < most;

  // Each candidate: where to touch for it and how soon it matters (lower first).
  std::optional<Point> bestTouch;
  double dueDamage = 0;  // health the threats reaching the car soon would take
  double bestScore = std::numeric_limits<double>::max();
  auto consider = [&](const engine::Node& node, double weight, bool threat) {
    const Point p = at(node);
    if (p.x < 0 || p.x > width || p.y < 0 || p.y > height) return;
    if (auto it = seenSince_.find(&node);
        it != seenSince_.end() && frames_ - it->second < hand_.reactionFrames)
      return;
    Point v{};
    if (auto it = last_.find(&node); it != last_.end()) v = {(p.x - it->second.x) * 60, (p.y - it->second.y) * 60};
    // The bullet's speed along its line: its flight time is measured from the car's origin.
    float speed = float(view.bullet_speed);
    std::optional<Point> lead, touch;
    for (int pass = 0; pass < 2; ++pass) {
      lead = policy::leadPoint(muzzle, p, v, speed);
      if (!lead) return;
      touch = policy::touchFor(origin, muzzle, *lead, farX, width, height);
      if (!touch) return;
      const float slope = (lead->y - muzzle.y) / (lead->x - muzzle.x);
      const Point far{farX, muzzle.y + slope * (farX - muzzle.x)};
      const float fromMuzzle = std::hypot(far.x - muzzle.x, far.y - muzzle.y);
      const float fromOrigin = std::hypot(far.x - origin.x, far.y - origin.y);
      if (fromOrigin > 1) speed = float(view.bullet_speed) * fromMuzzle / fromOrigin;
    }
    if (lead->x < 0 || lead->x > width || lead->y < 0 || lead->y > height) return;
    // A threat matters by how soon it reaches the car and how much it hurts.
    const float d = std::hypot(p.x - origin.x, p.y - origin.y);
    const float closing = -(v.x * (p.x - origin.x) + v.y * (p.y - origin.y)) / std::max(d, 1.0f);
    const double soon = threat ? d / std::max(closing, 60.0f) : 3.0;
    if (threat && soon < kEmergencySeconds) dueDamage += weight * 100;
    const double score = soon / weight;
    if (score < bestScore) {
      bestScore = score;
      bestTouch = touch;
    }
  };
  for (const run::EnemyView& seen : view.enemies) {
    const CustomSprite* e = seen.sprite;
    if (!e || !e->getParent() || !e->isVisibleInTree()) continue;
    const int type = e->get_type();
    if (type == kind::monster) {
      consider(*e, 1, false);  // in a fight, the monster when nothing else presses
    } else {
      consider(*e, danger(type) / 100, true);
    }
  }
  if (hurt) {
    // A pack heals half the car: worth more the lower the health, but not worth a missile.
    const double weight = 3.0 * (1.0 - double(view.health) / most) + 0.5;
    for (const engine::Node* pack : view.health_packets)
      if (pack && pack->getParent()) consider(*pack, weight, false);
  }
  // Outside a monster fight the rocket is only for a crowd the gun cannot stop in time.
  if (!view.monster_on && dueDamage >= view.health && fireRocket(game)) return;
  if (!bestTouch) {
    release();
    return;
  }
  engine::Vec2 touch(bestTouch->x, bestTouch->y);
  if (hand_.aimError > 0) {
    std::uniform_real_distribution<float> off(-hand_.aimError, hand_.aimError);
    touch.x = std::clamp(touch.x + off(aimNoise_) * sx, 0.0f, width);
    touch.y = std::clamp(touch.y + off(aimNoise_) * sy, 0.0f, height);
  }
  // Held, the gun fires every 0.5 s; each new touch fires at once. A careful player taps,
  // as fast as a finger keeps up for minutes.
  if (finger_.holding() && frames_ - pressedAt_ < hand_.tapFrames) {
    finger_.move(touch);
  } else if (!onButton(&game, touch)) {
    finger_.release();
    finger_.hold(touch);
    pressedAt_ = frames_;
  }
}

void CarefulBot::saveMe(GameScene& game) {
  ++saveFrames_;
  if (saveFrames_ <= kSlideIn * 60) return;
  auto& settings = engine::Director::get()->settings();
  const int last = settings.getInt("save_coins");
  const int price = last > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() : 2 * last;
  const run::RunView view = game.view();
  float fraction = 1;
  if (view.monster_health_bar) fraction = view.monster_health_fraction;
  const int coins = settings.getInt("coins");
  if (policy::worthContinuing(view.monster_on, fraction, rules::monster(settings.getInt("monster_no")).reward,
                              price, coins)) {
    if (const engine::MenuItem* yes = findButton(game, view.overlay_menu, ButtonRole::Continue)) {
      tap(yes);
      ++continues_;
      spent_ += price;
      saveFrames_ = 0;
    }
  }
}

Phase CarefulBot::beforeFrame() {
  engine::Layer* screen = engine::Director::get()->getRunningScreen();
  auto* game = dynamic_cast<GameScene*>(screen);
  if (game_ && game != game_) finished_ = true;
  if (!game || finished_) return Phase::GameOver;
  game_ = game;
  ++frames_;
  const run::RunView view = game->view();

  if (!shopClosed_) {
    ++shopFrames_;
    const engine::MenuItem* close = findButton(*game, view.shop, ButtonRole::Back);
    if (close && shopFrames_ > 30 && !shop(*game)) {
      tap(close);
      shopClosed_ = true;
    }
    return Phase::Shop;
  }
  // What is on the screen now, against the last frame.
  now_.clear();
  for (const run::EnemyView& e : view.enemies) now_[e.sprite] = at(*e.sprite);
  for (const engine::Node* p : view.health_packets) now_[p] = at(*p);
  if (hand_.reactionFrames > 0) {
    for (auto it = seenSince_.begin(); it != seenSince_.end();)
      it = now_.count(it->first) ? std::next(it) : seenSince_.erase(it);
    for (const auto& [node, where] : now_) seenSince_.emplace(node, frames_);
  }
  if (view.monster_on && (int(view.monster_target.x) != int(hover_.x) || int(view.monster_target.y) != int(hover_.y))) {
    hover_ = Point{view.monster_target.x, view.monster_target.y};
    hoverSince_ = frames_;
  }
  if (!view.monster_on) hoverSince_ = -1;

  Phase phase = view.monster_on ? Phase::Monster : Phase::Play;
  if (view.car_down) {
    release();
    if (!game->getChildByTag(run_ids::kSaveBackgroundTag)) {
      phase = Phase::GameOver;
    } else {
      saveMe(*game);
      phase = Phase::SaveMe;
    }
  } else {
    saveFrames_ = 0;
    if (view.paused) {
      // Not this bot's doing (the host paused it): carry on.
      tap(findButton(*game, view.overlay_menu, ButtonRole::Resume));
      phase = Phase::Pause;
    } else {
      play(*game);
    }
  }
  last_.swap(now_);
  return phase;
}

}  // namespace bench
