// The action contract: something that changes a node over time (or at once) and then ends.
#pragma once

#include "engine/base/ref.h"

namespace engine {

class Node;

/// An action runs on one node at a time. startWithTarget() reads the start values; step(dt)
/// advances it and returns the time left over once it has finished (so a sequence can hand
/// that time to its next step), or a negative number while it still runs.
class Action : public Ref {
 public:
  virtual void startWithTarget(Node* target) { target_ = target; }
  /// Advances by dt seconds. Returns the unused part of dt once done, or -1 while running.
  virtual float step(float dt) = 0;
  virtual bool isDone() const = 0;
  /// Called when the action is removed before it is done (the node stopped it or left).
  virtual void stop() { target_ = nullptr; }
  Node* getTarget() const { return target_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

 protected:
  Node* target_ = nullptr;
  int tag_ = -1;
};

/// An action with a known duration (seconds).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }

 protected:
  float duration_ = 0;
};

/// Spreads over its duration: update(t) is called with t going from 0 to 1.
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return done_; }
  /// t in 0..1; 1 is always delivered exactly once at the end.
  virtual void update(float t) = 0;

 protected:
  float elapsed_ = 0;
  bool firstTick_ = true, done_ = false;
};

/// Happens at once; inside a sequence it runs in the same frame it is reached.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  float step(float dt) override;   ///< executes once, returns all of dt
  bool isDone() const override { return done_; }
  virtual void execute() = 0;

 protected:
  bool done_ = false;
};

}  // namespace engine
