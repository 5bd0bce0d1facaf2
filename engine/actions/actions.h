// Every action the game uses: moves, scales, rotations, fades, tints, delays, sequences,
// repetition, easing, frame animation and call-backs.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/geometry.h"
#include "engine/render/graphics.h"

namespace engine {

class Sprite;

// ---- Interval actions ------------------------------------------------------------------

/// Moves by an offset over `duration` seconds (offsets of several move-bys add up).
class MoveBy : public ActionInterval {
 public:
  static Ptr<MoveBy> create(float duration, Vec2 delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  Vec2 delta_, start_, previous_;
};

/// Moves to a point over `duration` seconds.
class MoveTo : public MoveBy {
 public:
  static Ptr<MoveTo> create(float duration, Vec2 position);
  void startWithTarget(Node* target) override;
 private:
  Vec2 end_;
};

/// Scales to a factor (or an x and a y factor).
class ScaleTo : public ActionInterval {
 public:
  static Ptr<ScaleTo> create(float duration, float scale);
  static Ptr<ScaleTo> create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

/// Multiplies the scale by a factor (or x and y factors).
class ScaleBy : public ScaleTo {
 public:
  static Ptr<ScaleBy> create(float duration, float scale);
  static Ptr<ScaleBy> create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
};

/// Rotates to an angle in degrees (clockwise positive), the shorter way round.
class RotateTo : public ActionInterval {
 public:
  static Ptr<RotateTo> create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  float end_ = 0, start_ = 0, delta_ = 0;
};

/// Rotates by an angle in degrees (turns of several rotate-bys, or a rotate-to, add up).
class RotateBy : public ActionInterval {
 public:
  static Ptr<RotateBy> create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  float delta_ = 0, start_ = 0, previous_ = 0;
};

/// Fades to an opacity 0..255.
class FadeTo : public ActionInterval {
 public:
  static Ptr<FadeTo> create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  uint8_t start_ = 255, end_ = 255;
};

/// Tints to a colour.
class TintTo : public ActionInterval {
 public:
  static Ptr<TintTo> create(float duration, Color3B color);
  void startWithTarget(Node* target) override;
  void update(float t) override;
 private:
  Color3B start_, end_;
};

/// Waits.
class DelayTime : public ActionInterval {
 public:
  static Ptr<DelayTime> create(float duration);
  void update(float) override {}
};

/// Runs its steps one after another; instant steps run in the frame they are reached and time
/// left over when a step ends flows into the next one.
class Sequence : public ActionInterval {
 public:
  static Ptr<Sequence> create(std::vector<Ptr<FiniteTimeAction>> steps);
  static Ptr<Sequence> create(std::initializer_list<Ptr<FiniteTimeAction>> steps);
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  void update(float) override {}
  void stop() override;
 private:
  std::vector<Ptr<FiniteTimeAction>> steps_;
  size_t current_ = 0;
};

/// Eases an interval action so it overshoots a little and settles back at the end.
class EaseBackOut : public ActionInterval {
 public:
  static Ptr<EaseBackOut> create(Ptr<ActionInterval> inner);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
 private:
  Ptr<ActionInterval> inner_;
};

/// A frame animation: picture names shown in turn, a delay per frame, and whether the sprite
/// goes back to the picture it showed before the animation started.
class Animation : public Ref {
 public:
  static Ptr<Animation> create(float delayPerFrame = 0.1f, bool restoreOriginalFrame = false);
  void addFrame(const std::string& file) { frames_.push_back(file); }
  const std::vector<std::string>& getFrames() const { return frames_; }
  void setDelayPerUnit(float d) { delay_ = d; }
  float getDelayPerUnit() const { return delay_; }
  void setRestoreOriginalFrame(bool r) { restore_ = r; }
  bool getRestoreOriginalFrame() const { return restore_; }
  float getDuration() const { return delay_ * float(frames_.size()); }
 private:
  std::vector<std::string> frames_;
  float delay_ = 0.1f;
  bool restore_ = false;
};

/// Plays an Animation on a sprite. An empty animation ends at once.
class Animate : public ActionInterval {
 public:
  static Ptr<Animate> create(Ptr<Animation> animation);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
 private:
  Ptr<Animation> animation_;
  Ptr<Texture> original_;
  std::vector<Ptr<Texture>> textures_;  // the frames' pictures, looked up once, not every round
  Sprite* sprite_ = nullptr;            // the target, when it is a sprite
  int shown_ = -1;
};

// ---- Repetition ------------------------------------------------------------------------

/// Repeats an action for ever (never done). An instant-only inner action runs once per frame.
class RepeatForever : public Action {
 public:
  static Ptr<RepeatForever> create(Ptr<FiniteTimeAction> inner);
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;
 private:
  Ptr<FiniteTimeAction> inner_;
};

// ---- Instant actions -------------------------------------------------------------------

/// Calls a function with the node it runs on. The function may remove that node.
class CallFuncN : public ActionInstant {
 public:
  static Ptr<CallFuncN> create(std::function<void(Node*)> fn);
  void execute() override;
 private:
  std::function<void(Node*)> fn_;
};

/// Shows or hides the node.
class Show : public ActionInstant {
 public:
  static Ptr<Show> create();
  void execute() override;
};
class Hide : public ActionInstant {
 public:
  static Ptr<Hide> create();
  void execute() override;
};

}  // namespace engine
