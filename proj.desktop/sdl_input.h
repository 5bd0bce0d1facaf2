// SDL's keys and game controllers in the shared input's terms, and the controllers kept open.
#pragma once

#include <SDL.h>

#include <map>

#include "input.h"

namespace desktop {

/// The game's key for an SDL keycode (Key::Unknown for the rest).
host::Key keyFor(SDL_Keycode key);
/// The pad button or axis for SDL's game controller ones.
host::PadButton padButtonFor(Uint8 button);
host::PadAxis padAxisFor(Uint8 axis);
/// An SDL axis value (-32768..32767) as -1..1.
float axisValue(Sint16 value);

class Gamepads;

/// Hands a key, text or game controller event to the game's input; false for other events. Key
/// repeats are dropped (a held key presses its button once), but for Backspace in a name.
bool dispatchInput(const SDL_Event& e, host::Input& input, Gamepads& pads);

/// Game controllers opened as they are plugged in and closed as they go.
class Gamepads {
 public:
  ~Gamepads();
  /// SDL_CONTROLLERDEVICEADDED (a device index): true when a new controller was opened.
  bool added(int deviceIndex);
  /// SDL_CONTROLLERDEVICEREMOVED (an instance id): true when one of ours went.
  bool removed(SDL_JoystickID instance);

 private:
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace desktop
