// Node: geometry and transforms, children in drawing order, actions and timers.
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/actions/action.h"
#include "engine/base/math.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// Fires a timer when it is this close to due, so sums of 1/60 s frames meet 0.01 s steps exactly.
constexpr double kTimerSlack = 1e-9;
}  // namespace

Ptr<Node> Node::create() { return make<Node>(); }

Node::Node() = default;

Node::~Node() {
  for (auto& child : children_) child->parent_ = nullptr;
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

void Node::setLocalZOrder(int z) {
  z_ = z;
  if (parent_) parent_->sortChildren();
}

// ---- Transforms -------------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
  // translate(position) * rotate(-rotation) * scale * translate(-anchor in points)
  const float rad = rotation_ * kDegToRad;
  const bool upright = rotation_ == 0;  // most nodes: no trigonometry needed
  const float cs = upright ? 1.0f : math::cos(rad), sn = upright ? 0.0f : math::sin(rad);
  Affine m;
  m.a = cs * scaleX_;
  m.b = -sn * scaleX_;
  m.c = sn * scaleY_;
  m.d = cs * scaleY_;
  const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
  m.tx = position_.x - (m.a * ax + m.c * ay);
  m.ty = position_.y - (m.b * ax + m.d * ay);
  return m;
}

Affine Node::nodeToWorldTransform() const {
  Affine m = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
  return m;
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }

Vec2 Node::getWorldPosition() const {
  return convertToWorldSpace({anchor_.x * contentSize_.width, anchor_.y * contentSize_.height});
}

namespace {
Rect hullOf(const Affine& m, Size s) {
  const Vec2 p[4] = {m.apply({0, 0}), m.apply({s.width, 0}), m.apply({0, s.height}), m.apply({s.width, s.height})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

Rect Node::getBoundingBox() const { return hullOf(nodeToParentTransform(), contentSize_); }

Rect Node::getWorldBoundingBox() const { return hullOf(nodeToWorldTransform(), contentSize_); }

// ---- Children --------------------------------------------------------------------------

void Node::addChild(Ptr<Node> child, int z, int tag) {
  if (!child || child.get() == this) return;
  if (child->parent_) child->removeFromParent(false);
  child->z_ = z;
  if (tag != -1) child->tag_ = tag;
  child->arrival_ = nextArrival_++;
  child->parent_ = this;
  // After every child of lower or equal z: equal z keeps insertion order.
  auto at = std::upper_bound(children_.begin(), children_.end(), z,
                             [](int zz, const Ptr<Node>& c) { return zz < c->z_; });
  Node* raw = child.get();
  children_.insert(at, std::move(child));
  if (running_) raw->onEnter();
}

Node* Node::getChildByTag(int tag) const {
  for (const auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

void Node::removeChild(Node* child, bool cleanupChild) {
  if (!child || child->parent_ != this) return;
  auto it = std::find_if(children_.begin(), children_.end(), [child](const Ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  Ptr<Node> keep = *it;  // alive until we are done with it, even if this was the last owner
  if (child->running_) child->onExit();
  if (cleanupChild) child->cleanup();
  child->parent_ = nullptr;
  // onExit or cleanup may have changed the children: look it up again.
  it = std::find_if(children_.begin(), children_.end(), [child](const Ptr<Node>& c) { return c.get() == child; });
  if (it != children_.end()) children_.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanupChild) { removeChild(getChildByTag(tag), cleanupChild); }

void Node::removeAllChildren(bool cleanupChildren) {
  std::vector<Ptr<Node>> old;
  old.swap(children_);
  for (auto& c : old) {
    if (c->running_) c->onExit();
    if (cleanupChildren) c->cleanup();
    c->parent_ = nullptr;
  }
}

void Node::removeFromParent(bool cleanupSelf) {
  // May free this node (the parent was its last owner): nothing here touches it afterwards.
  if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::sortChildren() {
  std::stable_sort(children_.begin(), children_.end(), [](const Ptr<Node>& l, const Ptr<Node>& r) {
    return l->z_ != r->z_ ? l->z_ < r->z_ : l->arrival_ < r->arrival_;
  });
}

// ---- Actions ---------------------------------------------------------------------------

Action* Node::runAction(Ptr<Action> action) {
  if (!action) return nullptr;
  actions_.push_back(action);
  unstarted_.push_back(action.get());
  return action.get();
}

void Node::stopAllActions() {
  std::vector<Ptr<Action>> old;
  old.swap(actions_);
  std::vector<Action*> unstarted;
  unstarted.swap(unstarted_);
  for (auto& a : old)
    if (std::find(unstarted.begin(), unstarted.end(), a.get()) == unstarted.end()) a->stop();
}

void Node::stopAction(Action* action) {
  auto it = std::find_if(actions_.begin(), actions_.end(), [action](const Ptr<Action>& a) { return a.get() == action; });
  if (it == actions_.end()) return;
  Ptr<Action> keep = *it;
  actions_.erase(it);
  auto u = std::find(unstarted_.begin(), unstarted_.end(), action);
  if (u != unstarted_.end())
    unstarted_.erase(u);  // never started: nothing to undo
  else
    keep->stop();
}

Action* Node::getActionByTag(int tag) const {
  for (const Ptr<Action>& a : actions_)
    if (a->getTag() == tag) return a.get();
  return nullptr;
}

void Node::stopActionByTag(int tag) {
  if (Action* a = getActionByTag(tag)) stopAction(a);
}

int Node::getNumberOfRunningActions() const { return int(actions_.size()); }

namespace {
// The actions a node steps this frame, copied because a call-back may stop or start actions.
// The lists are kept between frames, so stepping allocates nothing; one per level, should a
// call-back step another node's actions meanwhile.
class ActionSnapshot {
 public:
  explicit ActionSnapshot(const std::vector<Ptr<Action>>& actions) : list_(level(depth_++)) {
    list_.assign(actions.begin(), actions.end());
  }
  ~ActionSnapshot() {
    list_.clear();  // holds no action past the step
    --depth_;
  }
  std::vector<Ptr<Action>>& list() { return list_; }

 private:
  static std::vector<Ptr<Action>>& level(size_t depth) {
    thread_local std::deque<std::vector<Ptr<Action>>> levels;  // a deque: earlier levels stay put
    while (levels.size() <= depth) levels.emplace_back();
    return levels[depth];
  }
  static thread_local size_t depth_;
  std::vector<Ptr<Action>>& list_;
};
thread_local size_t ActionSnapshot::depth_ = 0;
}  // namespace

void Node::tickActions(float dt) {
  if (actions_.empty()) return;
  Ptr<Node> self(this);  // a call-back may remove this node
  ActionSnapshot snapshot(actions_);
  const bool wasRunning = running_;
  for (auto& a : snapshot.list()) {
    if (wasRunning && !running_) break;  // left the scene during this frame
    if (std::find(actions_.begin(), actions_.end(), a) == actions_.end()) continue;  // stopped meanwhile
    auto u = std::find(unstarted_.begin(), unstarted_.end(), a.get());
    if (u != unstarted_.end()) {
      unstarted_.erase(u);
      a->startWithTarget(this);
    }
    const float left = a->step(dt);
    if (left >= 0 || a->isDone()) {
      auto it = std::find(actions_.begin(), actions_.end(), a);
      if (it != actions_.end()) actions_.erase(it);
    }
  }
}

// ---- Timers ----------------------------------------------------------------------------

Node::Timer* Node::findTimer(const std::string& name) {
  for (auto& t : timers_)
    if (t.name == name && !t.dead) return &t;
  return nullptr;
}

void Node::schedule(const std::string& name, std::function<void()> fn, float interval) {
  if (interval < 0) interval = 0;
  if (Timer* t = findTimer(name)) {
    t->interval = interval;  // keeps its elapsed time, its call and its kind
    return;
  }
  Timer t;
  t.name = name;
  t.fn = std::move(fn);
  t.interval = interval;
  timers_.push_back(std::move(t));
}

void Node::scheduleOnce(const std::string& name, std::function<void()> fn, float delay) {
  if (delay < 0) delay = 0;
  if (Timer* old = findTimer(name)) old->dead = true;  // replaced by the new one
  Timer t;
  t.name = name;
  t.fn = std::move(fn);
  t.interval = delay;
  t.once = true;
  timers_.push_back(std::move(t));
  purgeDeadTimers();
}

void Node::unschedule(const std::string& name) {
  if (Timer* t = findTimer(name)) t->dead = true;
  purgeDeadTimers();
}

void Node::unscheduleAllCallbacks() {
  for (auto& t : timers_) t.dead = true;
  purgeDeadTimers();
}

void Node::purgeDeadTimers() {
  if (tickingTimers_ > 0) return;  // the running tick walks the list by index
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }), timers_.end());
}

bool Node::isScheduled(const std::string& name) const {
  return const_cast<Node*>(this)->findTimer(name) != nullptr;
}

bool Node::hasScheduledTimers() const {
  return std::any_of(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; });
}

std::vector<TimerInfo> Node::scheduledTimers() const {
  std::vector<TimerInfo> out;
  for (const auto& t : timers_)
    if (!t.dead) out.push_back({t.name, float(t.interval), t.once, t.elapsed});
  return out;
}

void Node::tickTimers(float dt) {
  if (timers_.empty()) return;
  Ptr<Node> self(this);  // a timer may remove this node
  const bool wasRunning = running_;
  ++tickingTimers_;
  // Timers added by the calls below sit past `count`: they start in the next frame.
  const size_t count = timers_.size();
  for (size_t i = 0; i < count && i < timers_.size(); ++i) {
    if (wasRunning && !running_) break;  // a call removed this node from the scene
    if (timers_[i].dead) continue;
    timers_[i].elapsed += dt;
    if (timers_[i].interval <= 0) {
      // Every frame, once.
      if (timers_[i].once) timers_[i].dead = true;
      auto fn = timers_[i].fn;  // a copy: the call may add timers and move the vector
      if (fn) fn();
      continue;
    }
    // As many calls as whole intervals fit, the remainder carried to the next frame.
    while (i < timers_.size() && !timers_[i].dead && timers_[i].elapsed + kTimerSlack >= timers_[i].interval) {
      if (wasRunning && !running_) break;
      timers_[i].elapsed -= timers_[i].interval;
      if (timers_[i].elapsed < 0) timers_[i].elapsed = 0;
      if (timers_[i].once) timers_[i].dead = true;
      auto fn = timers_[i].fn;
      if (fn) fn();
    }
  }
  --tickingTimers_;
  purgeDeadTimers();
}

// ---- Life ------------------------------------------------------------------------------

void Node::onEnter() {
  running_ = true;
  std::vector<Ptr<Node>> kids = children_;  // onEnter of a child may change the list
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  std::vector<Ptr<Node>> kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
  running_ = false;
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<Ptr<Node>> kids = children_;
  for (auto& c : kids) c->cleanup();
}

// ---- Drawing ---------------------------------------------------------------------------

void Node::visit(Graphics& g, const Affine& parentTransform, float parentOpacity) {
  if (!visible_) return;
  const Affine m = parentTransform * nodeToParentTransform();
  const float opacity = parentOpacity * float(opacity_) / 255.0f;
  size_t i = 0;
  for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(g, m, opacity);
  draw(g, m, opacity);
  for (; i < children_.size(); ++i) children_[i]->visit(g, m, opacity);
}

void Node::draw(Graphics&, const Affine&, float) {}

}  // namespace engine
