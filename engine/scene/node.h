// The scene graph's building block: a transformable node with children, actions and timers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Action;
class Graphics;

/// A timer as the automation interface lists it.
struct TimerInfo {
  std::string name;
  float interval = 0;  ///< seconds between calls (for a one-shot timer: its delay)
  bool once = false;
  double elapsed = 0;  ///< seconds since it last fired or was scheduled
};

/// Position, scale, rotation (degrees, clockwise positive), opacity, tint, flips, content size,
/// anchor point, tag and z-order, plus children kept in drawing order (z ascending, equal z in
/// insertion order). A node's parent and the containers holding it keep it alive. Actions and
/// timers progress only while the node belongs to the running scene and the director is not
/// paused; removing a node with cleanup stops them for good.
class Node : public Ref {
 public:
  static Ptr<Node> create();
  Node();
  ~Node() override;

  /// What the automation interface calls this node: "node", "sprite", "label", "button",
  /// "toggle", "menu", "layer", "scene", "particles".
  virtual const char* kind() const { return "node"; }

  // ---- Geometry -------------------------------------------------------------------------
  void setPosition(Vec2 p) { position_ = p; }                 ///< in the parent's space
  void setPosition(float x, float y) { position_ = {x, y}; }
  Vec2 getPosition() const { return position_; }
  void setPositionX(float x) { position_.x = x; }
  void setPositionY(float y) { position_.y = y; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  float getScale() const { return scaleX_; }                  ///< the x scale
  void setRotation(float degrees) { rotation_ = degrees; }    ///< clockwise positive
  float getRotation() const { return rotation_; }
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  /// True when this node and every ancestor are visible.
  bool isVisibleInTree() const;
  void setOpacity(uint8_t o) { opacity_ = o; }                ///< 0..255, multiplies down the tree
  uint8_t getOpacity() const { return opacity_; }
  void setColor(Color3B c) { color_ = c; }                    ///< tint, multiplies the picture
  Color3B getColor() const { return color_; }
  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setContentSize(Size s) { contentSize_ = s; }           ///< the node's own, unscaled size
  Size getContentSize() const { return contentSize_; }
  void setAnchorPoint(Vec2 a) { anchor_ = a; }                ///< 0..1 of the content size; sprites and labels (0.5, 0.5)
  Vec2 getAnchorPoint() const { return anchor_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  int getLocalZOrder() const { return z_; }
  void setLocalZOrder(int z);                                 ///< re-sorts the parent's children

  // ---- Transforms -----------------------------------------------------------------------
  /// From this node's own space (origin at the bottom left of its content) to the parent's.
  Affine nodeToParentTransform() const;
  Affine nodeToWorldTransform() const;
  Vec2 convertToWorldSpace(Vec2 local) const;
  Vec2 convertToNodeSpace(Vec2 world) const;
  Vec2 getWorldPosition() const;                              ///< the anchor point in world space
  /// Content box after scale and rotation, in the parent's space.
  Rect getBoundingBox() const;
  /// Content box in world space (axis-aligned hull).
  Rect getWorldBoundingBox() const;

  // ---- Children ------------------------------------------------------------------------
  void addChild(Ptr<Node> child, int z = 0, int tag = -1);     ///< tag -1 keeps the child's tag
  Node* getParent() const { return parent_; }
  Node* getChildByTag(int tag) const;                          ///< first child with that tag, or null
  const std::vector<Ptr<Node>>& getChildren() const { return children_; }
  /// Removes a child; with cleanup its actions and timers (and its children's) stop.
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);        ///< the first child with that tag
  void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);

  // ---- Actions -------------------------------------------------------------------------
  /// Starts an action on this node; the node keeps it until it is done or stopped. The action
  /// reads its start values (position, scale...) when it first steps, in the next actions pass.
  Action* runAction(Ptr<Action> action);
  void stopAllActions();
  void stopAction(Action* action);
  /// The first running action with `tag` (Action::setTag), or null.
  Action* getActionByTag(int tag) const;
  /// Stops the first running action with `tag`; nothing when none runs.
  void stopActionByTag(int tag);
  int getNumberOfRunningActions() const;

  // ---- Timers --------------------------------------------------------------------------
  /// Calls `fn` every `interval` seconds (0: every frame). A timer is named by the method it
  /// calls; scheduling a name that already runs only changes its interval. When a frame is
  /// longer than the interval the timer fires as many times as intervals fit. A call may
  /// unschedule timers, remove this node or replace the scene; timers it adds start next frame.
  void schedule(const std::string& name, std::function<void()> fn, float interval);
  /// Calls `fn` once after `delay` seconds; replaces a timer of the same name.
  void scheduleOnce(const std::string& name, std::function<void()> fn, float delay);
  void unschedule(const std::string& name);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& name) const;
  std::vector<TimerInfo> scheduledTimers() const;
  bool hasScheduledTimers() const;                            ///< any live timer (the director's frame walk)
  bool isEmitter() const { return emitter_; }                 ///< a particle emitter (the director's frame walk)

  // ---- Life ----------------------------------------------------------------------------
  bool isRunning() const { return running_; }                 ///< part of the running scene
  virtual void onEnter();                                     ///< joined the running scene
  virtual void onExit();                                      ///< left it
  /// Stops this node's and its children's actions and timers.
  void cleanup();

  // ---- Frame work (called by the director) ---------------------------------------------
  /// Advances this node's timers and actions by dt (not its children).
  void tickTimers(float dt);
  void tickActions(float dt);
  /// Draws this node and its children; `parentOpacity` is the inherited opacity 0..1.
  void visit(Graphics& g, const Affine& parentTransform, float parentOpacity);
  /// Draws this node alone; the base draws nothing.
  virtual void draw(Graphics& g, const Affine& transform, float opacity);

 protected:
  /// Drawing order of children changed or must be re-established.
  void sortChildren();
  /// Particle emitters say so once, so the frame walk needs no type test per node.
  void markEmitter() { emitter_ = true; }

 private:
  struct Timer {
    std::string name;
    std::function<void()> fn;
    double interval = 0, elapsed = 0;  // double: thousands of small steps must not drift
    bool once = false, dead = false;   // dead: unscheduled, erased once no tick walks the list
  };
  Timer* findTimer(const std::string& name);
  void purgeDeadTimers();

  Vec2 position_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  bool visible_ = true, flipX_ = false, flipY_ = false, running_ = false, emitter_ = false;
  uint8_t opacity_ = 255;
  Color3B color_;
  Size contentSize_;
  Vec2 anchor_;
  int tag_ = -1, z_ = 0;
  unsigned arrival_ = 0;  // insertion counter, keeps equal z in insertion order
  unsigned nextArrival_ = 0;
  Node* parent_ = nullptr;
  std::vector<Ptr<Node>> children_;
  std::vector<Ptr<Action>> actions_;
  std::vector<Action*> unstarted_;  // run but not stepped yet: they read their start values at their first step
  std::vector<Timer> timers_;
  int tickingTimers_ = 0;  // >0 while tickTimers runs: dead timers are only marked
};

}  // namespace engine
