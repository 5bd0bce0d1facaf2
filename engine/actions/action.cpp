// The stepping rules shared by every interval and instant action.
#include "engine/actions/action.h"

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
  done_ = false;
}

float ActionInterval::step(float dt) {
  if (done_) return dt;
  if (dt < 0) dt = 0;
  firstTick_ = false;
  elapsed_ += dt;
  if (duration_ <= 0 || elapsed_ >= duration_) {
    const float left = duration_ <= 0 ? dt : elapsed_ - duration_;
    done_ = true;
    update(1.0f);
    return left;
  }
  update(elapsed_ / duration_);
  return -1;
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

float ActionInstant::step(float dt) {
  if (!done_) {
    done_ = true;  // before execute: the call may restart or stop us
    execute();
  }
  return dt < 0 ? 0 : dt;
}

}  // namespace engine
