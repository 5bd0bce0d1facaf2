// Every concrete action: movers, scalers, rotators, fades, tints, delays, sequences,
// repetition, easing, frame animation and call-backs.
#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/director/director.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

namespace {
// A repeat-forever stops catching up after this many rounds in one frame (a hitch with a tiny inner action).
constexpr int kMaxRoundsPerFrame = 10000;
// The overshoot of the back-out easing.
constexpr float kBackOvershoot = 1.70158f;

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  const float v = float(a) + (float(b) - float(a)) * t;
  return uint8_t(std::lround(std::min(255.0f, std::max(0.0f, v))));
}
}  // namespace

// ---- MoveBy / MoveTo -------------------------------------------------------------------

Ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
  Ptr<MoveBy> a = make<MoveBy>();
  a->duration_ = duration;
  a->delta_ = delta;
  return a;
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target ? target->getPosition() : Vec2();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever else moved the node since our last step is kept: movers add up, so two shakes
  // running together each end where they began.
  const Vec2 current = target_->getPosition();
  start_ = start_ + (current - previous_);
  const Vec2 p = start_ + delta_ * t;
  target_->setPosition(p);
  previous_ = p;
}

Ptr<MoveTo> MoveTo::create(float duration, Vec2 position) {
  Ptr<MoveTo> a = make<MoveTo>();
  a->duration_ = duration;
  a->end_ = position;
  return a;
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  delta_ = end_ - start_;
}

// ---- ScaleTo / ScaleBy -----------------------------------------------------------------

Ptr<ScaleTo> ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

Ptr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
  Ptr<ScaleTo> a = make<ScaleTo>();
  a->duration_ = duration;
  a->endX_ = sx;
  a->endY_ = sy;
  return a;
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
  if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

Ptr<ScaleBy> ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

Ptr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
  Ptr<ScaleBy> a = make<ScaleBy>();
  a->duration_ = duration;
  a->endX_ = sx;  // factors here, turned into deltas at start
  a->endY_ = sy;
  return a;
}

void ScaleBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = startX_ * endX_ - startX_;
  deltaY_ = startY_ * endY_ - startY_;
}

// ---- RotateTo / RotateBy ---------------------------------------------------------------

Ptr<RotateTo> RotateTo::create(float duration, float degrees) {
  Ptr<RotateTo> a = make<RotateTo>();
  a->duration_ = duration;
  a->end_ = degrees;
  return a;
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  start_ = target->getRotation();
  // The shorter way round: the difference brought into -180..180.
  float diff = std::fmod(end_ - start_, 360.0f);
  if (diff > 180) diff -= 360;
  if (diff < -180) diff += 360;
  delta_ = diff;
}

void RotateTo::update(float t) {
  if (!target_) return;
  float r = start_ + delta_ * t;
  if (t >= 1 && std::fabs(r - end_) < 1e-3f) r = end_;  // land on the asked angle, not a rounding of it
  target_->setRotation(r);
}

Ptr<RotateBy> RotateBy::create(float duration, float degrees) {
  Ptr<RotateBy> a = make<RotateBy>();
  a->duration_ = duration;
  a->delta_ = degrees;
  return a;
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = previous_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (!target_) return;
  // Like MoveBy: turns made by others since our last step are kept.
  start_ += target_->getRotation() - previous_;
  const float r = start_ + delta_ * t;
  target_->setRotation(r);
  previous_ = r;
}

// ---- FadeTo / TintTo / DelayTime -------------------------------------------------------

Ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
  Ptr<FadeTo> a = make<FadeTo>();
  a->duration_ = duration;
  a->end_ = opacity;
  return a;
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

Ptr<TintTo> TintTo::create(float duration, Color3B color) {
  Ptr<TintTo> a = make<TintTo>();
  a->duration_ = duration;
  a->end_ = color;
  return a;
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getColor();
}

void TintTo::update(float t) {
  if (target_)
    target_->setColor(Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

Ptr<DelayTime> DelayTime::create(float duration) {
  Ptr<DelayTime> a = make<DelayTime>();
  a->duration_ = duration;
  return a;
}

// ---- Sequence --------------------------------------------------------------------------

Ptr<Sequence> Sequence::create(std::vector<Ptr<FiniteTimeAction>> steps) {
  Ptr<Sequence> a = make<Sequence>();
  for (auto& s : steps) {
    if (!s) continue;
    a->duration_ += std::max(0.0f, s->getDuration());
    a->steps_.push_back(s);
  }
  return a;
}

Ptr<Sequence> Sequence::create(std::initializer_list<Ptr<FiniteTimeAction>> steps) {
  return create(std::vector<Ptr<FiniteTimeAction>>(steps));
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  if (!steps_.empty()) steps_[0]->startWithTarget(target);
}

float Sequence::step(float dt) {
  if (done_) return dt;
  if (dt < 0) dt = 0;
  Ptr<Action> self(this);  // a call-back step may drop the last other owner
  float remaining = dt;
  while (current_ < steps_.size()) {
    if (!target_) return -1;  // stopped (its node was removed or its actions stopped)
    const float left = steps_[current_]->step(remaining);
    if (!target_) return -1;  // a call-back stopped us: the next steps must not run
    if (left < 0) return -1;
    remaining = left;  // time the finished step did not use goes to the next one
    ++current_;
    if (current_ < steps_.size()) steps_[current_]->startWithTarget(target_);
  }
  done_ = true;
  return remaining;
}

void Sequence::stop() {
  if (current_ < steps_.size() && !steps_[current_]->isDone()) steps_[current_]->stop();
  ActionInterval::stop();
}

// ---- EaseBackOut -----------------------------------------------------------------------

Ptr<EaseBackOut> EaseBackOut::create(Ptr<ActionInterval> inner) {
  Ptr<EaseBackOut> a = make<EaseBackOut>();
  a->inner_ = inner;
  a->duration_ = inner ? inner->getDuration() : 0;
  return a;
}

void EaseBackOut::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

void EaseBackOut::update(float t) {
  if (!inner_) return;
  const float u = t - 1;
  const float s = kBackOvershoot;
  inner_->update(u * u * ((s + 1) * u + s) + 1);
}

void EaseBackOut::stop() {
  if (inner_) inner_->stop();
  ActionInterval::stop();
}

// ---- Animation / Animate ---------------------------------------------------------------

Ptr<Animation> Animation::create(float delayPerFrame, bool restoreOriginalFrame) {
  Ptr<Animation> a = make<Animation>();
  a->delay_ = delayPerFrame;
  a->restore_ = restoreOriginalFrame;
  return a;
}

Ptr<Animate> Animate::create(Ptr<Animation> animation) {
  Ptr<Animate> a = make<Animate>();
  a->animation_ = animation;
  a->duration_ = animation ? animation->getDuration() : 0;
  return a;
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  shown_ = -1;
  original_ = nullptr;
  sprite_ = dynamic_cast<Sprite*>(target);
  if (!animation_) {
    textures_.clear();
    return;
  }
  duration_ = animation_->getDuration();  // frames may have been added after create()
  if (sprite_) original_ = sprite_->getTexture();
  // A repeated animation starts again every round: its pictures are looked up at the first
  // start, and again only while frames are added or missing.
  const std::vector<std::string>& frames = animation_->getFrames();
  const bool known = std::all_of(textures_.begin(), textures_.end(), [](const Ptr<Texture>& t) { return bool(t); });
  if (known && textures_.size() == frames.size()) return;
  TextureCache& cache = Director::get()->textures();
  textures_.clear();
  for (const auto& f : frames) textures_.push_back(cache.get(f));
}

void Animate::update(float t) {
  Sprite* sprite = target_ ? sprite_ : nullptr;
  if (!sprite || textures_.empty()) return;
  if (t >= 1 && animation_->getRestoreOriginalFrame()) {
    sprite->setTexture(original_);
    shown_ = -1;
    return;
  }
  const int n = int(textures_.size());
  const int index = std::min(n - 1, std::max(0, int(t * float(n))));
  if (index == shown_) return;
  shown_ = index;
  // A missing frame (already reported by the cache) leaves the previous picture up.
  if (textures_[size_t(index)]) sprite->setTexture(textures_[size_t(index)]);
}

void Animate::stop() {
  if (!done_ && animation_ && animation_->getRestoreOriginalFrame() && shown_ >= 0)
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(original_);
  ActionInterval::stop();
}

// ---- RepeatForever ---------------------------------------------------------------------

Ptr<RepeatForever> RepeatForever::create(Ptr<FiniteTimeAction> inner) {
  Ptr<RepeatForever> a = make<RepeatForever>();
  a->inner_ = inner;
  return a;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

float RepeatForever::step(float dt) {
  if (!inner_ || !target_) return -1;
  if (dt < 0) dt = 0;
  Ptr<Action> self(this);
  float remaining = dt;
  for (int round = 0; round < kMaxRoundsPerFrame; ++round) {
    const float left = inner_->step(remaining);
    if (!target_) return -1;  // stopped by a call-back
    if (left < 0) return -1;
    inner_->startWithTarget(target_);
    // An inner action that takes no time runs once per frame, not in an endless loop.
    if (inner_->getDuration() <= 0) return -1;
    remaining = left;
  }
  return -1;
}

void RepeatForever::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

// ---- Instant actions -------------------------------------------------------------------

Ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
  Ptr<CallFuncN> a = make<CallFuncN>();
  a->fn_ = std::move(fn);
  return a;
}

void CallFuncN::execute() {
  if (!target_ || !fn_) return;
  Ptr<Node> node(target_);  // the function may remove the node: it stays alive until we return
  Ptr<Action> self(this);
  auto fn = fn_;
  fn(node.get());
}

Ptr<Show> Show::create() { return make<Show>(); }
void Show::execute() {
  if (target_) target_->setVisible(true);
}

Ptr<Hide> Hide::create() { return make<Hide>(); }
void Hide::execute() {
  if (target_) target_->setVisible(false);
}

}  // namespace engine
