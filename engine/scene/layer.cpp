// Screens (layers) and scenes.
#include "engine/scene/layer.h"

#include "engine/director/director.h"

namespace engine {

// Makes screens and scenes that start at the director's window size. A layer whose init() returns
// false is dropped, and the caller gets null.
Ptr<Layer> Layer::create() {
  Ptr<Layer> l = make<Layer>();
  if (!l->init()) return nullptr;
  return l;
}

Layer::Layer() { setContentSize(Director::get()->getWinSize()); }

bool Layer::init() {
  setContentSize(Director::get()->getWinSize());
  return true;
}

void Layer::onTouchBegan(const Touch&) {}
void Layer::onTouchMoved(const Touch&) {}
void Layer::onTouchEnded(const Touch&) {}

Ptr<Scene> Scene::create() { return make<Scene>(); }

Scene::Scene() { setContentSize(Director::get()->getWinSize()); }

Layer* Scene::getScreen() const {
  // Children are kept in rising z order, so with several layers the lowest one is returned.
  for (const auto& c : getChildren())
    if (auto* l = dynamic_cast<Layer*>(c.get())) return l;
  return nullptr;
}

}  // namespace engine
