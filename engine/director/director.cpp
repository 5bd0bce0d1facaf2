// The director: the running scene, fades between scenes, pause, the frame loop and touch routing.
#include "engine/director/director.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/bridge/bridge.h"
#include "engine/render/null_graphics.h"
#include "engine/scene/menu.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch_areas.h"
#include "engine/settings/settings_store.h"

namespace engine {

namespace {
Director* gDirector = nullptr;

// Every node of the tree under `root` for which `want` holds, in tree order, held so that
// removals during the frame cannot free them under our feet.
template <class Want>
void collect(Node* root, std::vector<Ptr<Node>>& out, const Want& want) {
  if (!root) return;
  if (want(root)) out.push_back(root);
  for (const auto& c : root->getChildren()) collect(c.get(), out, want);
}

// Menus in drawing order (children below z 0, the node, the rest), skipping hidden subtrees.
void collectMenus(Node* n, std::vector<Ptr<Menu>>& out) {
  if (!n || !n->isVisible()) return;
  const auto& kids = n->getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectMenus(kids[i].get(), out);
  if (auto* m = dynamic_cast<Menu*>(n)) out.push_back(m);
  for (; i < kids.size(); ++i) collectMenus(kids[i].get(), out);
}
}  // namespace

Director* Director::get() {
  if (!gDirector) gDirector = new Director();
  return gDirector;
}

void Director::reset() {
  if (!gDirector) return;
  Director* d = gDirector;
  d->cancelTouch();
  d->transition_ = Transition();
  if (d->overlay_) {
    d->overlay_->onExit();
    d->overlay_->cleanup();
  }
  if (d->running_) {
    d->running_->onExit();
    d->running_->cleanup();
  }
  // Scenes are freed while the director still exists: their destructors may reach it.
  d->overlay_ = nullptr;
  d->running_ = nullptr;
  gDirector = nullptr;
  delete d;
}

Director* Director::park() {
  Director* d = gDirector;
  if (d) d->cancelTouch();
  gDirector = nullptr;
  return d;
}

void Director::unpark(Director* parked) {
  reset();
  gDirector = parked;
}

Director::Director() = default;
Director::~Director() = default;

// ---- Services --------------------------------------------------------------------------

void Director::setServices(const Services& services) {
  services_ = services;
  textures_.reset();
}

Graphics& Director::graphics() {
  if (services_.graphics) return *services_.graphics;
  if (!fallbackGraphics_) fallbackGraphics_ = std::make_unique<NullGraphics>();
  return *fallbackGraphics_;
}

Audio& Director::audio() {
  if (services_.audio) return *services_.audio;
  if (!fallbackAudio_) fallbackAudio_ = std::make_unique<RecordingAudio>();
  return *fallbackAudio_;
}

SettingsStore& Director::settings() {
  if (!services_.settings) {
    // There is no harmless stand-in for the player's progress: the host must provide one.
    std::fprintf(stderr, "director: no settings store was set\n");
    std::abort();
  }
  return *services_.settings;
}

Bridge& Director::bridge() {
  if (services_.bridge) return *services_.bridge;
  if (!fallbackBridge_) fallbackBridge_ = std::make_unique<Bridge>();
  return *fallbackBridge_;
}

TextureCache& Director::textures() {
  if (!textures_) textures_ = std::make_unique<TextureCache>(graphics());
  return *textures_;
}

void Director::setWinSize(Size pixels) { winSize_ = pixels; }

// ---- Scenes ----------------------------------------------------------------------------

Layer* Director::getRunningScreen() const { return running_ ? running_->getScreen() : nullptr; }

void Director::setRunning(Ptr<Scene> scene) {
  cancelTouch();
  Ptr<Scene> old = running_;
  running_ = scene;
  if (old) {
    old->onExit();
    old->cleanup();  // drops its actions and timers, and the call-backs holding on to it
  }
  if (running_) running_->onEnter();
  // `old` goes here: the old scene and its screen are destroyed unless someone else holds them.
}

void Director::runAtOnce(Ptr<Scene> scene) {
  transition_ = Transition();
  setRunning(scene);
}

void Director::runWithScene(Ptr<Scene> scene) {
  if (sceneObserver_) sceneObserver_(scene.get(), 0, Color3B());
  runAtOnce(scene);
}

void Director::replaceScene(Ptr<Scene> scene, float duration, Color3B color) {
  if (!scene) return;
  if (!running_ || duration <= 0) {
    if (sceneObserver_) sceneObserver_(scene.get(), 0, color);
    runAtOnce(scene);
    return;
  }
  if (sceneObserver_) sceneObserver_(scene.get(), duration, color);
  cancelTouch();
  if (transition_.active && !transition_.swapped) {
    // Still fading out the old scene: the newer request simply takes the place of the pending one.
    transition_.next = scene;
    return;
  }
  transition_ = Transition();
  transition_.active = true;
  transition_.next = scene;
  transition_.duration = duration;
  transition_.color = color;
}

// ---- Pause and the frame loop ----------------------------------------------------------

// Pausing and stopping the loop (the app going to the background) are the moments a player may
// leave: what the settings hold then is written and synced at once.
void Director::flushSettings() {
  if (services_.settings) services_.settings->flush();
}

void Director::pause() {
  paused_ = true;
  flushSettings();
}
void Director::resume() { paused_ = false; }
void Director::stopAnimation() {
  animating_ = false;
  flushSettings();
}
void Director::startAnimation() { animating_ = true; }

void Director::tickTrees(float dt) {
  // The host's overlay is not the game: it goes on while the game is paused.
  Node* roots[2] = {paused_ ? nullptr : running_.get(), overlay_.get()};
  // Lists kept between frames, so the walks allocate nothing; emptied at the end, so that
  // nothing is held past the frame.
  std::vector<Ptr<Node>>& nodes = frameNodes_;
  std::vector<Ptr<Node>>& emitters = frameEmitters_;
  nodes.clear();
  emitters.clear();
  for (Node* r : roots) collect(r, nodes, [](Node* n) { return n->hasScheduledTimers(); });
  for (auto& n : nodes)
    if (n->isRunning()) n->tickTimers(dt);

  // Walked again: timers may have added nodes and actions, or replaced parts of the tree.
  // One walk collects both the nodes with actions and the emitters.
  nodes.clear();
  roots[0] = paused_ ? nullptr : running_.get();
  roots[1] = overlay_.get();
  for (Node* r : roots)
    collect(r, nodes, [&emitters](Node* n) {
      if (n->isEmitter()) emitters.push_back(n);
      return n->getNumberOfRunningActions() > 0;
    });
  for (auto& n : nodes)
    if (n->isRunning()) n->tickActions(dt);
  // Particles are only ever seen: where no frame is shown they keep the time and nothing else.
  const bool shown = graphics().showsFrames();
  for (auto& n : emitters) {
    if (!n->isRunning()) continue;
    auto* p = static_cast<ParticleSystem*>(n.get());
    if (shown)
      p->update(dt);
    else
      p->skip(dt);
  }
  nodes.clear();
  emitters.clear();
}

void Director::mainLoop(float dt) {
  if (!animating_) return;
  if (!(dt > 0)) dt = 0;  // also catches NaN
  totalTime_ += dt;
  if (services_.bridge) services_.bridge->deliverReplies();
  tickTrees(dt);
  bool swapped = false;
  if (transition_.active) {
    // The fade goes on while paused, so a scene change can never hang.
    transition_.elapsed += dt;
    if (!transition_.swapped && transition_.elapsed >= transition_.duration / 2) {
      transition_.swapped = true;
      Ptr<Scene> next = transition_.next;
      transition_.next = nullptr;
      setRunning(next);
      swapped = true;
    }
    if (transition_.elapsed >= transition_.duration) transition_ = Transition();
  }
  if (services_.graphics && services_.graphics->isDrawing()) drawScene();
  // A new screen may have written what a player expects kept (the after-game screen's best
  // distance): written at once, without a sync.
  if (swapped && services_.settings)
    services_.settings->writeNow();
  else if (services_.settings)
    services_.settings->endFrame();
}

void Director::drawFade(Graphics& g) {
  if (!transition_.active) return;
  const float half = transition_.duration / 2;
  float alpha = half > 0 ? transition_.elapsed / half : 1;  // rising to the swap
  if (transition_.swapped) alpha = 2 - alpha;                // falling after it
  alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
  const Color3B c = transition_.color;
  drawQuad(g, Affine(), nullptr, winSize_, c, alpha, false, false,
           BlendFunc{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
}

bool Director::saveScreenshot(const std::string& path) {
  Graphics& g = graphics();
  const bool was = g.drawingEnabled();
  g.setDrawingEnabled(true);
  drawScene();
  // Read back before anything else runs: a browser shows (and clears) its canvas after the task.
  const bool saved = g.saveScreenshot(path);
  g.setDrawingEnabled(was);
  return saved;
}

void Director::drawScene() {
  Graphics& g = graphics();
  g.beginFrame(winSize_);
  if (running_) running_->visit(g, Affine(), 1.0f);
  drawFade(g);
  if (overlay_) overlay_->visit(g, Affine(), 1.0f);
  g.endFrame();
}

// ---- Host overlay ----------------------------------------------------------------------

void Director::setOverlay(Ptr<Node> overlay) {
  if (overlay.get() == overlay_.get()) return;
  cancelTouch();
  Ptr<Node> old = overlay_;
  overlay_ = overlay;
  if (old) {
    old->onExit();
    old->cleanup();
  }
  if (overlay_ && !overlay_->isRunning()) overlay_->onEnter();
}

// ---- Touch -----------------------------------------------------------------------------

std::vector<Ptr<Menu>> Director::menusTopFirst() const {
  std::vector<Ptr<Menu>> out, scene;
  collectMenus(overlay_.get(), out);
  collectMenus(running_.get(), scene);
  std::vector<Ptr<Menu>> ordered(out.rbegin(), out.rend());
  ordered.insert(ordered.end(), scene.rbegin(), scene.rend());
  return ordered;
}

std::vector<Director::TouchArea> Director::touchAreas() const {
  std::vector<TouchArea> out;
  std::vector<Rect> boxes;
  for (auto& m : menusTopFirst()) {
    if (!m->takesTouches()) continue;
    for (MenuItem* item : m->pressableItems()) {
      out.push_back(TouchArea{m.get(), item, Rect()});
      boxes.push_back(item->getWorldBoundingBox());
    }
  }
  const std::vector<Rect> areas = engine::touchAreas(boxes, minTouch_);
  for (size_t i = 0; i < out.size(); ++i) out[i].area = areas[i];
  return out;
}

namespace {
// The item of `menu` (any menu when null) whose touch area holds `p`.
const Director::TouchArea* areaAt(const std::vector<Director::TouchArea>& areas, Vec2 p, const Node* menu) {
  for (const auto& a : areas)
    if ((!menu || a.menu == menu) && a.area.contains(p)) return &a;
  return nullptr;
}
}  // namespace

Vec2 Director::touchPoint(Vec2 p) {
  auto snap = [](float v) {
    if (!(v == v)) return 0.0f;
    v = v < -65536.0f ? -65536.0f : v > 65536.0f ? 65536.0f : v;
    return std::round(v * 8.0f) / 8.0f;  // exact: both steps are powers of two
  };
  return Vec2(snap(p.x), snap(p.y));
}

void Director::cancelTouch() {
  std::map<int, Finger> fingers;
  fingers.swap(fingers_);
  touchScreen_ = nullptr;
  for (auto& f : fingers)
    if (auto* m = dynamic_cast<Menu*>(f.second.menu.get())) m->touchCancelled(f.first);
}

void Director::touchLost(int id) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  const Vec2 location = it->second.last;
  Finger f = it->second;
  fingers_.erase(it);
  if (f.menu) {
    Ptr<Node> keep = f.menu;
    static_cast<Menu*>(keep.get())->touchCancelled(id);
  } else if (f.screen) {
    Ptr<Layer> screen = touchScreen_;
    touchScreen_ = nullptr;
    if (screen && screen.get() == getRunningScreen() && screen->isTouchEnabled())
      screen->onTouchEnded(Touch{location});
  }
}

void Director::touchBegan(Vec2 location, int id) {
  location = touchPoint(location);
  if (touchObserver_) touchObserver_(0, location, id);
  touchLost(id);  // a began for a finger still down: its lift was lost
  if (transition_.active) return;
  Finger& f = fingers_[id];
  f.last = location;
  const std::vector<TouchArea> areas = touchAreas();
  if (const TouchArea* a = areaAt(areas, location, nullptr)) {
    Ptr<Menu> m(a->menu);
    if (m->touchBegan(id, a->item)) {
      fingers_[id].menu = m;
      return;
    }
  }
  Layer* screen = getRunningScreen();
  if (screen && screen->isTouchEnabled() && !touchScreen_) {
    fingers_[id].screen = true;
    touchScreen_ = screen;
    Ptr<Layer> keep = touchScreen_;  // the handler may run another scene, which lets go of touchScreen_
    screen->onTouchBegan(Touch{location});
  }
}

void Director::touchMoved(Vec2 location, int id) {
  location = touchPoint(location);
  if (touchObserver_) touchObserver_(1, location, id);
  auto it = fingers_.find(id);
  if (transition_.active || it == fingers_.end()) return;
  it->second.last = location;
  if (it->second.menu) {
    Ptr<Node> keep = it->second.menu;
    const std::vector<TouchArea> areas = touchAreas();
    const TouchArea* a = areaAt(areas, location, keep.get());
    static_cast<Menu*>(keep.get())->touchMoved(id, a ? a->item : nullptr);
    return;
  }
  Ptr<Layer> screen = touchScreen_;
  if (it->second.screen && screen && screen.get() == getRunningScreen() && screen->isTouchEnabled())
    screen->onTouchMoved(Touch{location});
}

void Director::touchEnded(Vec2 location, int id) {
  location = touchPoint(location);
  if (touchObserver_) touchObserver_(2, location, id);
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  const Finger f = it->second;
  fingers_.erase(it);
  Ptr<Layer> screen = f.screen ? touchScreen_ : nullptr;
  if (f.screen) touchScreen_ = nullptr;
  if (transition_.active) {
    if (auto* m = dynamic_cast<Menu*>(f.menu.get())) m->touchCancelled(id);
    return;
  }
  if (f.menu) {
    Ptr<Node> keep = f.menu;
    const std::vector<TouchArea> areas = touchAreas();
    const TouchArea* a = areaAt(areas, location, keep.get());
    static_cast<Menu*>(keep.get())->touchEnded(id, a ? a->item : nullptr);
    return;
  }
  if (screen && screen.get() == getRunningScreen() && screen->isTouchEnabled()) screen->onTouchEnded(Touch{location});
}

}  // namespace engine
