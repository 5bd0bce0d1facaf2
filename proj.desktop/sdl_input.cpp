// Translating SDL input events.
#include "sdl_input.h"

#include <cstdio>

namespace desktop {

// Turns SDL events into calls on the shared input and owns the open controllers. dispatchInput is
// the way in: it picks a case by event type, passes keycodes, buttons and axes through the small
// mapping functions, and hands device events to Gamepads. Gamepads keeps its handles in a map
// keyed by instance id, and the input hears of a pad only when that map has changed.
host::Key keyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return host::Key::Escape;
    case SDLK_p:
      return host::Key::P;
    case SDLK_SPACE:
      return host::Key::Space;
    case SDLK_r:
      return host::Key::R;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return host::Key::Return;
    case SDLK_m:
      return host::Key::M;
    case SDLK_F11:
      return host::Key::F11;
    case SDLK_LALT:
    case SDLK_RALT:
      return host::Key::Alt;
    case SDLK_BACKSPACE:
      return host::Key::Backspace;
    default:
      return host::Key::Unknown;
  }
}

host::PadButton padButtonFor(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return host::PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return host::PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return host::PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return host::PadButton::Y;
    case SDL_CONTROLLER_BUTTON_START:
      return host::PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return host::PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return host::PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return host::PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return host::PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return host::PadButton::Right;
    default:
      return host::PadButton::Unknown;
  }
}

host::PadAxis padAxisFor(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return host::PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return host::PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return host::PadAxis::RightTrigger;
    default:
      return host::PadAxis::Unknown;
  }
}

// The Sint16 range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and
// 32767 exactly 1, with 0 staying 0.
float axisValue(Sint16 value) { return value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f; }

bool dispatchInput(const SDL_Event& e, host::Input& input, Gamepads& pads) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      const bool command = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
      // When paste() returns false the V falls through as an ordinary key, which keyFor maps to
      // Unknown.
      if (command && e.key.keysym.sym == SDLK_v && !e.key.repeat && input.paste()) return true;
      const host::Key key = keyFor(e.key.keysym.sym);
      // A held Backspace keeps deleting while a name is typed.
      if (!e.key.repeat || (key == host::Key::Backspace && input.typing())) input.keyDown(key);
      return true;
    }
    // Ctrl together with Alt or Mode still types, since AltGr can be reported as Ctrl+Alt on some
    // layouts.
    case SDL_TEXTINPUT:
      // A letter held with Ctrl or Cmd is a command (the paste's V), never text.
      if ((SDL_GetModState() & (KMOD_CTRL | KMOD_GUI)) && !(SDL_GetModState() & (KMOD_ALT | KMOD_MODE)))
        return true;
      input.text(e.text.text);
      return true;
    case SDL_KEYUP:
      input.keyUp(keyFor(e.key.keysym.sym));
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the removal event below it is an instance id.
      if (pads.added(e.cdevice.which)) input.padAdded();
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pads.removed(e.cdevice.which)) input.padRemoved();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      input.padButton(padButtonFor(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      input.padAxis(padAxisFor(e.caxis.axis), axisValue(e.caxis.value));
      return true;
    default:
      return false;
  }
}

// Has to run while SDL's controller subsystem is still up.
Gamepads::~Gamepads() {
  for (auto& kv : open_) SDL_GameControllerClose(kv.second);
}

bool Gamepads::added(int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    std::fprintf(stderr, "kobi: cannot use game controller %d (%s)\n", deviceIndex, SDL_GetError());
    return false;
  }
  // Device indices shift as pads come and go, while the instance id lasts as long as the
  // connection.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (open_.count(id)) {
    // SDL counts opens of the same pad, so this drops only the extra reference and the stored
    // handle stays valid.
    SDL_GameControllerClose(pad);  // already ours: SDL reports the pads present at start once more
    return false;
  }
  open_[id] = pad;
  return true;
}

bool Gamepads::removed(SDL_JoystickID instance) {
  auto it = open_.find(instance);
  // A pad that failed to open ends here, so no removal is reported without its arrival.
  if (it == open_.end()) return false;
  SDL_GameControllerClose(it->second);
  // Erased once closed, or the destructor would close it again.
  open_.erase(it);
  return true;
}

}  // namespace desktop
