// SDL's events as the game takes them in a window: the mouse and fingers mapped through the
// letterbox into game points, keys and game controllers, the window going away and coming back,
// and the ways to quit; and the screen saver, held off only while a run is played. The window loop feeds it; the window's own bookkeeping (its remembered
// size and place) stays with the loop.
#pragma once

#include <SDL.h>

#include <map>

#include "letterbox.h"
#include "sdl_input.h"
#include "session.h"

namespace desktop {

/// A point of the window (in SDL's window units, or 0..1 when `normalised`, as touch events
/// give it) in the output's pixels, origin top left. The two differ on a HiDPI desktop, where a
/// window of 1024x768 units draws 2048x1536 pixels.
engine::Vec2 windowToOutput(engine::Vec2 p, engine::Size window, engine::Size output, bool normalised);

class WindowEvents {
 public:
  WindowEvents(host::Session& session, Gamepads& pads) : session_(session), pads_(pads) {}

  /// The window's size in its units, the output's in pixels, and where the game's picture lies
  /// in the output; set before the events of each frame.
  void setGeometry(engine::Size window, engine::Size output, const host::Letterbox& box);
  /// Hands one event to the game. False once the game is to end: the window was closed or
  /// Ctrl+Q pressed (on any screen; the game saves as it ends).
  bool handle(const SDL_Event& e);
  /// The window is minimised or hidden: the game's frame loop is stopped.
  bool away() const { return away_; }
  /// After each frame: the screen saver is held off while a run is played, and only then
  /// (SDL holds it off from the start otherwise); SDL's text input is on only while the name
  /// box is open.
  void afterFrame();

 private:
  void windowEvent(const SDL_WindowEvent& w);
  bool press(engine::Vec2 out, int id);
  engine::Vec2 mouse(int x, int y) const;
  engine::Vec2 finger(float x, float y) const;

  host::Session& session_;
  Gamepads& pads_;
  engine::Size window_{1, 1}, output_{1, 1};
  host::Letterbox box_;
  bool away_ = false, mouseDown_ = false;
  bool keptAwake_ = true;  // as SDL starts
  // The mouse is touch 0; each finger on a touch screen its own touch, numbered from 1.
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace desktop
