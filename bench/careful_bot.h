// A bot that plays as a careful player does, through the same touches as the simple bot
// (bench_bot.h) and reading the run's screen only: it taps four times a second, leads each
// shot from the target's speed over the last frame, shoots the nearest danger first (missiles
// before birds), shoots health packs when hurt, keeps the cannon and the rocket for the monster
// (the cannon only when the monster's hover point lies in the blast when it goes off; the
// rocket also for a crowd about to hit that the gun cannot stop), and pays to continue only a
// monster fight that is going well. Given a Hand, it plays as one of many careful players: it
// reacts late, aims off, taps at its own pace and spends the run's coins in the shop before the
// run as that player does (without one it buys nothing there).
#pragma once

#include <random>
#include <unordered_map>
#include <vector>

#include "bench_bot.h"
#include "bot_policy.h"

namespace bench {

/// How one careful player differs from another. The default is the bot's own steady hand.
struct Hand {
  long reactionFrames = 0;  ///< frames a new target is on screen before it is aimed at
  float aimError = 0;       ///< most a touch lands off its aim, in design pixels (uniform either way)
  long tapFrames = 15;      ///< frames between two taps (15: four a second)
  uint32_t seed = 0;        ///< the aim errors' own generator (never the game's)
  /// The shop's items bought in turn while the coins last, by the shop's button tags (1 booster,
  /// 2 cannon, 3 rocket, 4 double damage, 5 triple damage); empty: nothing bought.
  std::vector<int> shopping;
  /// A player of a seeded mix: reactions of 0.1 to 0.3 s, aim off by up to 4 to 16 pixels,
  /// three to five taps a second, and one of a few ways of shopping.
  static Hand seeded(uint32_t seed);
  /// What the bot's steady hand buys when it has coins for the run: cannons and rockets in turn.
  static Hand shopper();
};

class CarefulBot {
 public:
  explicit CarefulBot(host::TouchRouter& touches, Hand hand = {})
      : finger_(touches), hand_(hand), aimNoise_(hand.seed) {}

  /// Looks at the running screen and touches as a player would, before the next frame.
  Phase beforeFrame();
  bool finished() const { return finished_; }
  double seconds() const { return double(frames_) / 60.0; }
  int continues() const { return continues_; }
  /// Coins paid for continues.
  int spent() const { return spent_; }

 private:
  void tap(const engine::Node* button) { finger_.tap(button); }
  void release() { finger_.release(); }
  void play(GameScene& game);
  bool useWeapons(GameScene& game);
  bool fireRocket(GameScene& game);
  void saveMe(GameScene& game);
  bool shop(GameScene& game);

  Finger finger_;
  Hand hand_;
  std::mt19937 aimNoise_;
  std::unordered_map<const engine::Node*, long> seenSince_;  // frame each target came on screen
  GameScene* game_ = nullptr;
  bool finished_ = false, shopClosed_ = false;
  long frames_ = 0, shopFrames_ = 0, saveFrames_ = 0, pressedAt_ = 0;
  int continues_ = 0, spent_ = 0;
  size_t nextItem_ = 0;  // in hand_.shopping
  // Last frame's positions by node, for the speeds.
  std::unordered_map<const engine::Node*, policy::Point> last_, now_;
  policy::Point hover_;   // the monster's present hover point
  long hoverSince_ = -1;  // frame it set off for it
};

}  // namespace bench
