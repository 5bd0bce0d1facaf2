// The bot player: reads the run's screen fields and touches through the host's router, so the
// menus and the screen get exactly what a finger would give them.
#include "bench_bot.h"

#include <cmath>
#include <functional>
#include <vector>
#include <limits>

#include "run/GameScene.h"
#include "session.h"

namespace bench {

namespace {

// Taps wait 0.7 s, or 42 frames at 60 a second, because a tap lands where the button stands at
// that moment and a sliding button would still be moving.
constexpr double kSlideIn = 0.7;  // the pause panel and the save-me prompt slide in for 0.5 s

// The first visible, enabled button for `role` under `root` on `screen`, skipping the subtree `skip`.
const engine::MenuItem* findButton(const Screen& screen, const engine::Node* root, ButtonRole role,
                             const engine::Node* skip = nullptr) {
  // A hidden node ends the search for its whole subtree, so buttons inside a closed panel are not
  // found.
  if (!root || root == skip || !root->isVisible()) return nullptr;
  if (auto* b = dynamic_cast<const engine::MenuItem*>(root); b && screen.role_of(b) == role && b->isEnabled()) {
    auto* menu = dynamic_cast<const engine::Menu*>(b->getParent());
    // A button in a disabled menu is passed over and the search goes on; one whose parent is not a
    // menu needs only its own enabled state.
    if (!menu || menu->isEnabled()) return b;
  }
  for (const auto& c : root->getChildren())
    if (const engine::MenuItem* b = findButton(screen, c.get(), role, skip)) return b;
  return nullptr;
}

// The `n`th visible, enabled button under `root` that is not for `skip` (wrapping round), or null.
const engine::MenuItem* nthButton(const Screen& screen, const engine::Node* root, ButtonRole skip, int n) {
  std::vector<const engine::MenuItem*> found;
  std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
    if (!node || !node->isVisible()) return;
    if (auto* b = dynamic_cast<const engine::MenuItem*>(node); b && b->isEnabled() && screen.role_of(b) != skip)
      found.push_back(b);
    for (const auto& c : node->getChildren()) walk(c.get());
  };
  walk(root);
  // Buttons count in tree order: with 5 found, n = 7 gives index 2.
  return found.empty() ? nullptr : found[size_t(n) % found.size()];
}

bool onScreen(engine::Vec2 p, engine::Size s) {
  return p.x >= 0 && p.x <= s.width && p.y >= 0 && p.y <= s.height;
}

}  // namespace

const char* phaseName(Phase p) {
  switch (p) {
    case Phase::Shop:
      return "shop";
    case Phase::Play:
      return "play";
    case Phase::Monster:
      return "monster";
    case Phase::SaveMe:
      return "save-me";
    case Phase::Pause:
      return "pause";
    case Phase::GameOver:
      return "game over";
    case Phase::Count:
      break;
  }
  return "?";
}

void Finger::tap(const engine::Node* button) {
  if (!button) return;
  // The aim is lifted first because there is only one finger. A null button has already returned,
  // leaving the aim held.
  release();
  const engine::Vec2 at = button->getWorldPosition();
  touches_.began(at);
  touches_.ended(at);
}

void Finger::release() {
  if (holding()) touches_.ended(engine::Vec2());
  aiming_ = false;
}

void Finger::hold(engine::Vec2 p) {
  touches_.began(p);
  aiming_ = true;
}

void Finger::move(engine::Vec2 p) { touches_.moved(p); }

// Both are needed: if the router's touch has ended by another route, `aiming_` alone would still
// be true and `aim` would move a finger that is not down.
bool Finger::holding() const { return aiming_ && touches_.down(); }

void Bot::aim(GameScene& game) {
  const engine::Size screen = game.screen_size;
  const run::RunView view = game.view();
  const engine::Vec2 car = view.car_body ? view.car_body->getWorldPosition() : engine::Vec2();
  engine::Vec2 best;
  float bestDistance = std::numeric_limits<float>::max();
  for (const run::EnemyView& seen : view.enemies) {
    const CustomSprite* enemy = seen.sprite;
    if (!enemy || !enemy->getParent() || !enemy->isVisibleInTree()) continue;
    const engine::Vec2 p = enemy->getWorldPosition();
    if (!onScreen(p, screen)) continue;
    const float d = std::hypot(p.x - car.x, p.y - car.y);
    // Strictly less, so the first of two equally near enemies stays the target.
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  // The distance is untouched when no enemy qualified, so the finger is lifted instead of holding
  // an old aim.
  if (bestDistance == std::numeric_limits<float>::max()) {
    release();
    return;
  }
  // The cannon and the rocket go first when they are ready; then the gun follows the target.
  auto& settings = engine::Director::get()->settings();
  // Neither weapon is fired while either is in flight.
  const bool busy = view.cannon.flying || view.rocket.flying;
  if (!busy && settings.getInt("total_cannons") > 0 && view.cannon.button &&
      view.cannon.button->isVisibleInTree()) {
    // The tap lifts the aim and this frame ends without a new one; a later call puts the finger
    // down again with `hold`.
    tap(view.cannon.button);
    return;
  }
  if (!busy && settings.getInt("total_rockets") > 0 && view.rocket.button &&
      view.rocket.button->isVisibleInTree()) {
    tap(view.rocket.button);
    return;
  }
  if (finger_.holding())
    finger_.move(best);
  else
    finger_.hold(best);
}

Phase Bot::beforeFrame() {
  engine::Layer* screen = engine::Director::get()->getRunningScreen();
  auto* game = dynamic_cast<GameScene*>(screen);
  // `game_` is null until the first run's screen appears, so earlier screens do not count as the
  // end. Once set, `finished_` stays set.
  if (game_ && game != game_) finished_ = true;
  if (!game || finished_) return Phase::GameOver;
  game_ = game;
  ++frames_;
  const run::RunView view = game->view();

  if (!shopClosed_) {
    // With `shopSeconds` 0.5 and `shopTaps` 3 the thresholds are 7.5, 15 and 22.5, so taps fall on
    // frames 8, 16 and 23, and closing is tried from frame 31.
    ++shopFrames_;
    // Purchases spread over the time the shop is open, then the close.
    if (shopTapped_ < plan_.shopTaps && shopFrames_ > (shopTapped_ + 1) * plan_.shopSeconds * 60 / (plan_.shopTaps + 1)) {
      // The step of 7 varies the choice: for 3 taps among 5 buttons, n is 3, 10, 17, giving
      // indexes 3, 0, 2.
      tap(nthButton(*game, view.shop, ButtonRole::Back, shopTapped_ * 7 + plan_.shopTaps));
      ++shopTapped_;
    }
    const engine::MenuItem* close = findButton(*game, view.shop, ButtonRole::Back);
    if (close && shopFrames_ > plan_.shopSeconds * 60) {
      tap(close);
      shopClosed_ = true;
    }
    return Phase::Shop;
  }
  if (view.car_down) {
    release();
    // A car that is down without the save background has no prompt to answer, so the bot leaves
    // the game alone.
    if (!game->getChildByTag(run_ids::kSaveBackgroundTag)) return Phase::GameOver;
    ++saveFrames_;
    if (saves_ < plan_.paySaves && saveFrames_ > kSlideIn * 60) {
      const int price = 2 * engine::Director::get()->settings().getInt("save_coins");
      if (engine::Director::get()->settings().getInt("coins") >= price) {
        tap(findButton(*game, view.overlay_menu, ButtonRole::Continue));
        ++saves_;
        // Restarts the wait, so the next frame does not pay again and a later prompt gets its own
        // slide-in time.
        saveFrames_ = 0;
      }
    }
    return Phase::SaveMe;
  }
  if (view.paused) {
    ++pauseFrames_;
    // With `pauseFor` 2 the limit is 162 frames; from the 163rd the tap repeats each frame until
    // the view is no longer paused.
    if (pauseFrames_ > (kSlideIn + plan_.pauseFor) * 60)
      tap(findButton(*game, view.overlay_menu, ButtonRole::Resume));
    return Phase::Pause;
  }
  ++playFrames_;
  // `playFrames_` leaves out shop, prompt and pause frames, so `pauseAt` 20 means the 1201st frame
  // of actual play.
  if (!paused_ && plan_.pauseAt >= 0 && playFrames_ > plan_.pauseAt * 60) {
    paused_ = true;
    pauseFrames_ = 0;
    tap(findButton(*game, game, ButtonRole::Pause, view.overlay_menu));
    return Phase::Pause;
  }
  aim(*game);
  return view.monster_on ? Phase::Monster : Phase::Play;
}

}  // namespace bench
