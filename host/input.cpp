// Keys and gamepads: which button each input stands for, on which screen, and the pad's marks.
#include "input.h"

#include <cmath>
#include <limits>

#include "automation.h"
#include "host_services.h"
#include "platform.h"
#include "recorder.h"
#include "session.h"

namespace host {

using engine::Director;

namespace {

// A key stands for the first of its roles whose button can be pressed now, on whatever screen.
struct Binding {
  Key key;
  std::vector<ButtonRole> roles;
};
const Binding kBindings[] = {
    // Resume before pause: the pause toggle stays pressable under the pause panel.
    {Key::Escape, {ButtonRole::Resume, ButtonRole::Back, ButtonRole::Pause}},
    {Key::P, {ButtonRole::Resume, ButtonRole::Pause}},
    {Key::Space, {ButtonRole::FireCannon}},
    {Key::R, {ButtonRole::FireRocket}},
    {Key::Return, {ButtonRole::Continue, ButtonRole::Replay}},
    {Key::M, {ButtonRole::Sound}},
};

// While a finger or the mouse is down (holding a button or the aim), only the weapons fire
// beside it: nothing else may change the screen under the held touch.
bool pressableWhileHeld(ButtonRole role) {
  return role == ButtonRole::FireCannon || role == ButtonRole::FireRocket;
}

// Pad buttons that act as keys.
Key keyForPad(PadButton b) {
  switch (b) {
    case PadButton::X:
      return Key::Space;
    case PadButton::Y:
      return Key::R;
    case PadButton::Start:
      return Key::Escape;  // pauses and resumes a run
    case PadButton::B:
      return Key::Escape;  // back, close
    default:
      return Key::Unknown;
  }
}

// Pad tuning.
const float kDeadZone = 0.2f;    // stick travel that counts as centred
const float kCrossSpeed = 1.1f;  // screen heights a second at full travel
const float kTriggerHeld = 0.5f;
const float kStepAt = 0.6f;      // stick travel that steps the focus
const double kStepRepeat = 0.3;  // seconds between steps while the stick stays over

const engine::Color4B kMark(255, 235, 60, 255);
const engine::Color4B kMarkShadow(0, 0, 0, 200);

void collect(engine::Node* n, std::vector<engine::MenuItem*>& out) {
  if (!n || !n->isVisible()) return;
  if (auto* m = dynamic_cast<engine::Menu*>(n)) {
    if (!m->isEnabled() || !m->isRunning() || !m->isVisibleInTree()) return;
    for (const auto& c : m->getChildren()) {
      auto* item = dynamic_cast<engine::MenuItem*>(c.get());
      if (item && item->isVisible() && item->isEnabled()) out.push_back(item);
    }
    return;
  }
  for (const auto& c : n->getChildren()) collect(c.get(), out);
}

Screen* runningScreen() { return dynamic_cast<Screen*>(Director::get()->getRunningScreen()); }

// A thin frame of four bars around `box`, or a cross of two bars centred on its middle.
engine::Ptr<engine::Node> bars(const std::vector<engine::Rect>& rects) {
  engine::Ptr<engine::Node> node = engine::Node::create();
  for (const engine::Rect& r : rects) {
    engine::Ptr<engine::ColorLayerNode> shadow =
        engine::ColorLayerNode::create(kMarkShadow, {r.size.width + 4, r.size.height + 4});
    shadow->setPosition(r.origin.x - 2, r.origin.y - 2);
    node->addChild(shadow, 0);
  }
  for (const engine::Rect& r : rects) {
    engine::Ptr<engine::ColorLayerNode> bar = engine::ColorLayerNode::create(kMark, r.size);
    bar->setPosition(r.origin);
    node->addChild(bar, 1);
  }
  return node;
}

}  // namespace

Key keyNamed(const std::string& name) {
  struct Name {
    const char* name;
    Key key;
  };
  static const Name names[] = {
      {"Escape", Key::Escape}, {"P", Key::P},           {"Space", Key::Space},
      {"R", Key::R},           {"Return", Key::Return}, {"Keypad Enter", Key::Return},
      {"M", Key::M},           {"F11", Key::F11},       {"Left Alt", Key::Alt},
      {"Right Alt", Key::Alt}, {"Backspace", Key::Backspace},
  };
  for (const Name& n : names)
    if (name == n.name) return n.key;
  if (name == "p") return Key::P;
  if (name == "r") return Key::R;
  if (name == "m") return Key::M;
  return Key::Unknown;
}

PadButton padButtonNamed(const std::string& name) {
  struct Name {
    const char* name;
    PadButton button;
  };
  static const Name names[] = {
      {"a", PadButton::A},           {"b", PadButton::B},         {"x", PadButton::X},
      {"y", PadButton::Y},           {"start", PadButton::Start}, {"back", PadButton::Back},
      {"dpup", PadButton::Up},       {"dpdown", PadButton::Down}, {"dpleft", PadButton::Left},
      {"dpright", PadButton::Right},
  };
  for (const Name& n : names)
    if (name == n.name) return n.button;
  return PadButton::Unknown;
}

PadAxis padAxisNamed(const std::string& name) {
  if (name == "leftx") return PadAxis::LeftX;
  if (name == "lefty") return PadAxis::LeftY;
  if (name == "righttrigger") return PadAxis::RightTrigger;
  return PadAxis::Unknown;
}

Input::Input(HostServices& services, TouchRouter& touches, Platform* platform)
    : services_(services), touches_(touches), platform_(platform) {}

Input::~Input() {
  if (crossMark_) crossMark_->removeFromParent();
  if (focusMark_) focusMark_->removeFromParent();
}

std::string Input::nameOf(engine::MenuItem* item) {
  if (!item) return "";
  const std::string picture = pictureOf(item);
  if (!picture.empty()) return picture;
  if (auto* b = dynamic_cast<OverlayButton*>(item)) return b->text();
  return "tag " + std::to_string(item->getTag());
}

std::vector<engine::MenuItem*> Input::pressable() const {
  std::vector<engine::MenuItem*> out;
  Director* d = Director::get();
  if (d->isTransitioning()) return out;
  if (services_.panel() != HostServices::Panel::None) {
    // A host panel takes every touch, so it takes the keys and the focus too.
    for (OverlayButton* b : services_.panelButtons())
      if (b->isVisibleInTree() && b->isEnabled()) out.push_back(b);
    return out;
  }
  collect(d->getRunningScene(), out);
  return out;
}

std::optional<ButtonRole> Input::roleOf(engine::MenuItem* item) {
  Screen* screen = runningScreen();
  if (!screen || !item) return std::nullopt;
  return screen->role_of(item);
}

std::string Input::press(ButtonRole role) {
  if (touches_.down() && !pressableWhileHeld(role)) return "";
  if (services_.panel() != HostServices::Panel::None) return role == ButtonRole::Back ? back() : "";
  for (engine::MenuItem* item : pressable())
    if (roleOf(item) == role) return press(item);
  return "";
}

std::string Input::press(engine::MenuItem* item) {
  engine::Ptr<engine::MenuItem> keep(item);  // alive while its handler changes the screen
  const std::string name = nameOf(item);
  if (recorder) recorder->press(item);
  item->activate();
  return name;
}

std::string Input::back() {
  services_.closePanel();
  return "close";
}

std::string Input::act(Key key) {
  if (key == Key::F11 || (key == Key::Return && alt_)) {
    if (!platform_) return "";
    platform_->toggleFullscreen();
    return "fullscreen";
  }
  if (services_.panel() == HostServices::Panel::Watch) {
    // The viewer: Escape (pad B) goes back, P and Space (pad Start) pause and resume.
    if (key == Key::Escape) return back();
    if (key == Key::P || key == Key::Space) {
      services_.toggleWatchPause();
      return "pause";
    }
    return "";
  }
  for (const Binding& b : kBindings) {
    if (b.key != key) continue;
    for (ButtonRole role : b.roles) {
      const std::string did = press(role);
      if (!did.empty()) return did;
    }
  }
  return "";
}

std::string Input::keyDown(Key key) {
  if (key == Key::Alt) {
    alt_ = true;
    return "";
  }
  if (typing()) return typingKey(key);
  return act(key);
}

bool Input::typing() const { return services_.typing(); }

bool Input::text(const std::string& utf8) { return services_.typeText(utf8); }

bool Input::paste() {
  if (!typing()) return false;
  services_.pasteTyped();
  return true;
}

// Keys while the name box is open: the editing keys edit, full screen still toggles, and the
// rest (Space, P, M, R as letters) arrive as text, not as the game's keys.
std::string Input::typingKey(Key key) {
  if (key == Key::Backspace) {
    services_.eraseTyped();
    return "delete";
  }
  if (key == Key::Return && !alt_) {
    services_.saveTyped();
    return "save";
  }
  if (key == Key::Escape) {
    services_.cancelTyped();
    return "cancel";
  }
  if (key == Key::F11 || key == Key::Return) return act(key);
  return "";
}

void Input::keyUp(Key key) {
  if (key == Key::Alt) alt_ = false;
}

void Input::padAdded() { ++pads_; }

void Input::padRemoved() {
  if (pads_ > 0) --pads_;
  if (pads_ > 0) return;
  stopFiring();
  stick_ = {};
  trigger_ = 0;
  aHeld_ = false;
  padShown_ = false;
  showMarks();
}

std::string Input::padButton(PadButton button, bool down) {
  padShown_ = true;
  std::string did;
  if (button == PadButton::A) {
    aHeld_ = down;
    if (aiming()) {
      if (down)
        startFiring();
      else if (trigger_ < kTriggerHeld)
        stopFiring();
    } else if (down) {
      const std::vector<engine::MenuItem*> items = pressable();
      bool found = false;
      for (engine::MenuItem* item : items) found = found || item == focus_.get();
      if (found) {
        did = press(focus_.get());
      } else {
        moveFocus({0, 0});  // the first press shows the focus
        did = "focus";
      }
    }
  } else if (down) {
    const engine::Vec2 dirs[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    switch (button) {
      case PadButton::Up:
        moveFocus(dirs[0]);
        did = "focus";
        break;
      case PadButton::Down:
        moveFocus(dirs[1]);
        did = "focus";
        break;
      case PadButton::Left:
        moveFocus(dirs[2]);
        did = "focus";
        break;
      case PadButton::Right:
        moveFocus(dirs[3]);
        did = "focus";
        break;
      default:
        did = button == PadButton::Start && services_.panel() == HostServices::Panel::Watch ? act(Key::P)
                                                                                          : act(keyForPad(button));
        break;
    }
    if (did == "focus" && aiming()) did = "";
  }
  showMarks();
  return did;
}

void Input::padAxis(PadAxis axis, float value) {
  if (!std::isfinite(value)) return;
  padShown_ = true;
  switch (axis) {
    case PadAxis::LeftX:
      stick_.x = std::max(-1.0f, std::min(1.0f, value));
      break;
    case PadAxis::LeftY:
      stick_.y = std::max(-1.0f, std::min(1.0f, value));
      break;
    case PadAxis::RightTrigger: {
      const bool was = trigger_ >= kTriggerHeld;
      trigger_ = std::max(0.0f, std::min(1.0f, value));
      const bool now = trigger_ >= kTriggerHeld;
      if (now && !was && aiming()) startFiring();
      if (!now && was && !aHeld_) stopFiring();
      break;
    }
    default:
      break;
  }
  showMarks();
}

void Input::pointerUsed() {
  if (!padShown_) return;
  stopFiring();
  padShown_ = false;
  showMarks();
}

bool Input::aiming() const {
  Director* d = Director::get();
  Screen* screen = runningScreen();
  return screen && screen->is_run() && screen->isTouchEnabled() && !d->isPaused() && !d->isTransitioning() &&
         services_.panel() == HostServices::Panel::None;
}

void Input::startFiring() {
  if (firing_ || touches_.down()) return;
  engine::Layer* screen = Director::get()->getRunningScreen();
  if (!screen) return;
  fireScreen_ = screen;
  firing_ = true;
  // Straight to the screen's touch handler: the pad aims at the play field, never at a button.
  const engine::Vec2 at = Director::touchPoint(cross_);
  if (recorder) recorder->aim(0, at);
  screen->onTouchBegan(engine::Touch{at});
}

void Input::stopFiring() {
  if (!firing_) return;
  firing_ = false;
  engine::Ptr<engine::Layer> screen = fireScreen_;
  fireScreen_ = nullptr;
  Director* d = Director::get();
  if (screen && screen.get() == d->getRunningScreen() && screen->isTouchEnabled() && !d->isTransitioning()) {
    const engine::Vec2 at = Director::touchPoint(cross_);
    if (recorder) recorder->aim(2, at);
    screen->onTouchEnded(engine::Touch{at});
  }
}

void Input::moveFocus(engine::Vec2 dir) {
  const std::vector<engine::MenuItem*> items = pressable();
  if (items.empty()) {
    focus_ = nullptr;
    return;
  }
  auto centre = [](engine::MenuItem* i) {
    const engine::Rect r = i->getWorldBoundingBox();
    return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  };
  engine::MenuItem* current = nullptr;
  for (engine::MenuItem* i : items)
    if (i == focus_.get()) current = i;
  const engine::Size win = Director::get()->getWinSize();
  if (!current || (dir.x == 0 && dir.y == 0)) {
    // No focus yet: the button nearest the middle of the screen.
    const engine::Vec2 mid(win.width / 2, win.height / 2);
    engine::MenuItem* best = current;
    float bestDistance = std::numeric_limits<float>::max();
    if (!best) {
      for (engine::MenuItem* i : items) {
        const engine::Vec2 c = centre(i);
        const float dist = (c.x - mid.x) * (c.x - mid.x) + (c.y - mid.y) * (c.y - mid.y);
        if (dist < bestDistance) {
          bestDistance = dist;
          best = i;
        }
      }
    }
    focus_ = best;
    return;
  }
  // The nearest button ahead in that direction; one off to the side counts as farther.
  const engine::Vec2 from = centre(current);
  engine::MenuItem* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::MenuItem* i : items) {
    if (i == current) continue;
    const engine::Vec2 c = centre(i);
    const float dx = c.x - from.x, dy = c.y - from.y;
    const float ahead = dx * dir.x + dy * dir.y;
    const float aside = std::fabs(dx * dir.y - dy * dir.x);
    if (ahead <= 1) continue;
    const float score = ahead + 2 * aside;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  if (best) focus_ = best;
}

void Input::tick(double seconds) {
  const float dt = float(seconds);
  const engine::Size win = Director::get()->getWinSize();
  if (cross_.x < 0) cross_ = engine::Vec2(win.width * 0.6f, win.height * 0.55f);
  if (!padShown_) return;  // nothing to move or show
  const float sx = std::fabs(stick_.x) > kDeadZone ? stick_.x : 0,
              sy = std::fabs(stick_.y) > kDeadZone ? stick_.y : 0;
  if (aiming()) {
    if (sx != 0 || sy != 0) {
      const float speed = kCrossSpeed * win.height * dt;
      cross_.x = std::max(0.0f, std::min(win.width, cross_.x + sx * speed));
      cross_.y = std::max(0.0f, std::min(win.height, cross_.y - sy * speed));  // the stick's y points down
      if (firing_) {
        engine::Ptr<engine::Layer> screen = fireScreen_;
        if (screen && screen.get() == Director::get()->getRunningScreen() && screen->isTouchEnabled()) {
          const engine::Vec2 at = Director::touchPoint(cross_);
          if (recorder) recorder->aim(1, at);
          screen->onTouchMoved(engine::Touch{at});
        }
      }
    }
  } else {
    if (firing_) stopFiring();
    // The stick steps the focus: once when pushed over, then again while it stays there.
    const float ax = std::fabs(stick_.x), ay = std::fabs(stick_.y);
    if (std::max(ax, ay) >= kStepAt) {
      stepWait_ -= seconds;
      if (!stickStepped_ || stepWait_ <= 0) {
        moveFocus(ax >= ay ? engine::Vec2(stick_.x > 0 ? 1.0f : -1.0f, 0)
                           : engine::Vec2(0, stick_.y > 0 ? -1.0f : 1.0f));
        stickStepped_ = true;
        stepWait_ = kStepRepeat;
      }
    } else {
      stickStepped_ = false;
    }
  }
  showMarks();
}

void Input::showMarks() {
  const bool aim = padShown_ && aiming();
  bool focusValid = false;
  engine::Rect box;
  if (padShown_ && !aim && focus_) {
    for (engine::MenuItem* i : pressable())
      if (i == focus_.get()) focusValid = true;
    if (focusValid) box = focus_->getWorldBoundingBox();
  }
  if (!focusValid && !aim && focus_ && padShown_) focus_ = nullptr;

  engine::Node* root = services_.overlayRoot();
  if (crossMark_ && (!aim || crossMark_->getParent() != root)) {
    crossMark_->removeFromParent();
    crossMark_ = nullptr;
  }
  if (aim) {
    if (!crossMark_) {
      const float u = Director::get()->getWinSize().height / 768.0f;
      const float arm = 22 * u, thick = std::max(2.0f, 4 * u), gap = 6 * u;
      crossMark_ = bars({{-arm, -thick / 2, arm - gap, thick},
                         {gap, -thick / 2, arm - gap, thick},
                         {-thick / 2, -arm, thick, arm - gap},
                         {-thick / 2, gap, thick, arm - gap}});
      root->addChild(crossMark_, 20);
    }
    crossMark_->setPosition(cross_);
  }
  const bool sameBox = focusMark_ && focusMark_->getParent() == root && box.origin.x == focusBox_.origin.x &&
                       box.origin.y == focusBox_.origin.y && box.size.width == focusBox_.size.width &&
                       box.size.height == focusBox_.size.height;
  if (focusMark_ && (!focusValid || !sameBox)) {
    focusMark_->removeFromParent();
    focusMark_ = nullptr;
  }
  if (focusValid && !focusMark_) {
    // A frame just outside the button's box (rebuilt only when the button moves or changes).
    // Kept on the screen, so that a button in a corner still shows all four sides of its frame.
    const engine::Size win = Director::get()->getWinSize();
    const float t = std::max(3.0f, 5 * win.height / 768.0f);
    const float x = std::max(0.0f, box.origin.x - t), y = std::max(0.0f, box.origin.y - t);
    const float w = std::min(win.width, box.origin.x + box.size.width + t) - x;
    const float h = std::min(win.height, box.origin.y + box.size.height + t) - y;
    focusMark_ = bars({{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}});
    focusBox_ = box;
    root->addChild(focusMark_, 20);
  }
}

}  // namespace host
