// Screens and scenes: a Layer is a screen of the game, a Scene holds the running screen.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace engine {

/// One finger on the screen, in screen pixels with the origin at the bottom left.
struct Touch {
  Vec2 location;
};

/// A screen. Set up by init() (false when it cannot be made); receives touches when enabled.
class Layer : public Node {
 public:
  static Ptr<Layer> create();
  Layer();
  const char* kind() const override { return "layer"; }

  /// The set-up step; subclasses call the base first.
  virtual bool init();

  void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
  bool isTouchEnabled() const { return touchEnabled_; }
  virtual void onTouchBegan(const Touch& touch);
  virtual void onTouchMoved(const Touch& touch);
  virtual void onTouchEnded(const Touch& touch);

  /// The screen's class name for tools ("GameScene", "Main_page"...); "Layer" by default.
  virtual std::string screenName() const { return "Layer"; }

 private:
  bool touchEnabled_ = false;
};

/// The root of what is drawn; holds one screen.
class Scene : public Node {
 public:
  static Ptr<Scene> create();
  Scene();
  const char* kind() const override { return "scene"; }
  /// The first child that is a Layer (the screen), or null.
  Layer* getScreen() const;
};

}  // namespace engine
