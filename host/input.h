// Keys and gamepads for every host: each key or pad button presses the game's own button it
// stands for (so a hidden or disabled button cannot be pressed), the pad's stick aims through
// the screen's touch handlers, and a focus mark lets the pad press buttons on the other screens.
// Hosts translate their own events (SDL keycodes, DOM key names) into these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/Screen.h"
#include "engine/engine.h"

namespace host {

class HostServices;
class Platform;
class Recorder;
class TouchRouter;

/// The keys the game answers. keyNamed() reads SDL's key names ("Escape", "Space", "Return", "R").
enum class Key { Unknown, Escape, P, Space, R, Return, M, F11, Alt, Backspace };
Key keyNamed(const std::string& name);

/// Gamepad buttons and axes, named as SDL's game controller names them ("a", "start", "leftx").
enum class PadButton { Unknown, A, B, X, Y, Start, Back, Up, Down, Left, Right };
enum class PadAxis { Unknown, LeftX, LeftY, RightTrigger };
PadButton padButtonNamed(const std::string& name);
PadAxis padAxisNamed(const std::string& name);

class Input {
 public:
  Input(HostServices& services, TouchRouter& touches, Platform* platform);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// Presses the running screen's button for `role` when one can be pressed now (a host panel
  /// takes Back as its close). Answers as keyDown does.
  std::string press(ButtonRole role);
  /// The role of `item` on the running screen, or none.
  static std::optional<ButtonRole> roleOf(engine::MenuItem* item);

  /// A key went down or up (hosts drop auto-repeats). Answers what it did: the picture of the
  /// button it pressed, "fullscreen", "close" (a host panel), or "" for nothing.
  std::string keyDown(Key key);
  void keyUp(Key key);
  /// Text typed on a keyboard (UTF-8, from the host's text events). It goes to the name box
  /// while that is open (see typing()); otherwise it does nothing. True when it was taken.
  bool text(const std::string& utf8);
  /// The keyboard's paste (Ctrl+V, Cmd+V): the clipboard into the box open. True when one is.
  bool paste();
  /// True while typed text has somewhere to go: keys then edit it (Backspace deletes, Return
  /// saves, Escape cancels) and press none of the game's buttons.
  bool typing() const;

  /// A gamepad came or went (any pad; the last one gone hides the marks).
  void padAdded();
  void padRemoved();
  /// A pad button went down or up; answers as keyDown does ("focus" when only the focus moved).
  std::string padButton(PadButton button, bool down);
  /// An axis moved: sticks -1..1 (y positive down), the trigger 0..1.
  void padAxis(PadAxis axis, float value);

  /// The mouse or a finger was used: the pad's marks hide until the pad is used again.
  void pointerUsed();
  /// One frame of host time: the cross moves with the stick, the stick steps the focus, marks follow.
  void tick(double seconds);

  // What the pad shows (automation and tests).
  bool padShown() const { return padShown_; }
  bool aiming() const;  ///< the stick moves the cross (a run in play)
  engine::Vec2 cross() const { return cross_; }
  bool firing() const { return firing_; }
  engine::MenuItem* focused() const { return focus_.get(); }

  /// The picture (or "tag N") that names a button in answers.
  static std::string nameOf(engine::MenuItem* item);

  Recorder* recorder = nullptr;  ///< told of the presses and the aim the game receives, or null

 private:
  std::vector<engine::MenuItem*> pressable() const;
  std::string press(engine::MenuItem* item);
  std::string back();
  std::string act(Key key);
  std::string typingKey(Key key);
  void moveFocus(engine::Vec2 direction);
  void startFiring();
  void stopFiring();
  void showMarks();

  HostServices& services_;
  TouchRouter& touches_;
  Platform* platform_;
  bool alt_ = false;
  int pads_ = 0;
  bool padShown_ = false;
  engine::Vec2 stick_;
  float trigger_ = 0;
  bool aHeld_ = false;
  engine::Vec2 cross_{-1, -1};
  bool firing_ = false;
  engine::Ptr<engine::Layer> fireScreen_;  // the screen that took the pad's touch
  engine::Ptr<engine::MenuItem> focus_;
  double stepWait_ = 0;  // stick held over: time to the next focus step
  bool stickStepped_ = false;
  engine::Ptr<engine::Node> crossMark_, focusMark_;
  engine::Rect focusBox_;
};

}  // namespace host
