// A bot that plays as a careful player does, through the same touches as the simple bot
// (bench_bot.h) and reading the run's screen only: it taps four times a second, leads each
// shot from the target's speed over the last frame, shoots the nearest danger first (missiles
// before birds), shoots health packs when hurt, keeps the cannon and the rocket for the monster
// (the cannon only when the monster's hover point lies in the blast when it goes off; the
// rocket also for a crowd about to hit that the gun cannot stop), and pays to continue only a
// monster fight that is going well. It never buys in the shop before the run. Given a Hand,
// it plays as one of many careful players: it reacts late, aims off and taps at its own pace.
#pragma once

#include <random>
#include <unordered_map>

#include "bench_bot.h"
#include "bot_policy.h"

namespace bench {

/// How one careful player differs from another. The default is the bot's own steady hand.
struct Hand {
  long reactionFrames = 0;  ///< frames a new target is on screen before it is aimed at
  float aimError = 0;       ///< most a touch lands off its aim, in design pixels (uniform either way)
  long tapFrames = 15;      ///< frames between two taps (15: four a second)
  uint32_t seed = 0;        ///< the aim errors' own generator (never the game's)
  /// A player of a seeded mix: reactions of 0.1 to 0.3 s, aim off by up to 4 to 16 pixels,
  /// three to five taps a second.
  static Hand seeded(uint32_t seed);
};

class CarefulBot {
 public:
  explicit CarefulBot(host::TouchRouter& touches, Hand hand = {})
      : touches_(touches), hand_(hand), aimNoise_(hand.seed) {}

  /// Looks at the running screen and touches as a player would, before the next frame.
  Phase beforeFrame();
  bool finished() const { return finished_; }
  double seconds() const { return double(frames_) / 60.0; }
  int continues() const { return continues_; }
  /// Coins paid for continues.
  int spent() const { return spent_; }

 private:
  void tap(const engine::Node* button);
  void release();
  void play(GameScene& game);
  bool useWeapons(GameScene& game);
  bool fireRocket(GameScene& game);
  void saveMe(GameScene& game);

  host::TouchRouter& touches_;
  Hand hand_;
  std::mt19937 aimNoise_;
  std::unordered_map<const engine::Node*, long> seenSince_;  // frame each target came on screen
  GameScene* game_ = nullptr;
  bool finished_ = false, shopClosed_ = false, aiming_ = false;
  long frames_ = 0, shopFrames_ = 0, saveFrames_ = 0, pressedAt_ = 0;
  int continues_ = 0, spent_ = 0;
  // Last frame's positions by node, for the speeds.
  std::unordered_map<const engine::Node*, policy::Point> last_, now_;
  policy::Point hover_;   // the monster's present hover point
  long hoverSince_ = -1;  // frame it set off for it
};

}  // namespace bench
