// A bot that plays the run's screen in-process through the host's touch path: it closes the
// shop, aims at the nearest enemy, fires the cannon and the rocket when they are ready, can
// pause once and pay for continues, and lets the game-over sequence run to its end.
#pragma once

#include <string>

#include "engine/engine.h"

class GameScene;

namespace host {
class TouchRouter;
}

namespace bench {

/// A bot's one finger on the screen through the host's touch path: it aims by holding, and lets
/// go before it taps a button.
class Finger {
 public:
  explicit Finger(host::TouchRouter& touches) : touches_(touches) {}
  /// Lets go of an aim, then taps `button` where it stands (nothing for none).
  void tap(const engine::Node* button);
  /// Lets go of an aim held down (nothing when none is).
  void release();
  /// Puts the finger down at `p` to aim.
  void hold(engine::Vec2 p);
  /// Moves the aim held down to `p`.
  void move(engine::Vec2 p);
  /// An aim is held down.
  bool holding() const;

 private:
  host::TouchRouter& touches_;
  bool aiming_ = false;
};

/// What the frame about to run shows, for per-phase figures.
enum class Phase { Shop, Play, Monster, SaveMe, Pause, GameOver, Count };
const char* phaseName(Phase p);

class Bot {
 public:
  struct Plan {
    double pauseAt = -1;       ///< seconds of play after which the bot pauses once (-1: never)
    double pauseFor = 2;       ///< seconds the pause panel stays up
    int paySaves = 0;          ///< continues bought (when the coins allow) before letting one time out
    double shopSeconds = 0.5;  ///< the shop stays open this long before it is closed
    int shopTaps = 0;          ///< buttons of the shop tapped (purchases) before it is closed
  };

  Bot(host::TouchRouter& touches, Plan plan) : finger_(touches), plan_(plan) {}

  /// Looks at the running screen and touches as a player would, before the next frame.
  /// Returns the phase of that frame. Call once a frame.
  Phase beforeFrame();
  /// The run's screen has given way to another screen (the after-game screen).
  bool finished() const { return finished_; }
  /// Simulated seconds since the run's screen first showed.
  double seconds() const { return double(frames_) / 60.0; }

 private:
  void tap(const engine::Node* button) { finger_.tap(button); }
  void aim(GameScene& game);
  void release() { finger_.release(); }

  Finger finger_;
  Plan plan_;
  GameScene* game_ = nullptr;
  bool finished_ = false, shopClosed_ = false, paused_ = false;
  long frames_ = 0, playFrames_ = 0, shopFrames_ = 0, pauseFrames_ = 0, saveFrames_ = 0;
  int saves_ = 0, shopTapped_ = 0;
};

}  // namespace bench
