// Translating SDL input events.
#include "sdl_input.h"

#include <cstdio>

namespace host {

Key keyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_p:
      return Key::P;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_r:
      return Key::R;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_m:
      return Key::M;
    case SDLK_F11:
      return Key::F11;
    case SDLK_LALT:
    case SDLK_RALT:
      return Key::Alt;
    default:
      return Key::Unknown;
  }
}

PadButton padButtonFor(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    default:
      return PadButton::Unknown;
  }
}

PadAxis padAxisFor(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return PadAxis::RightTrigger;
    default:
      return PadAxis::Unknown;
  }
}

float axisValue(Sint16 value) { return value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f; }

bool dispatchInput(const SDL_Event& e, Input& input, Gamepads& pads) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!e.key.repeat) input.keyDown(keyFor(e.key.keysym.sym));
      return true;
    case SDL_KEYUP:
      input.keyUp(keyFor(e.key.keysym.sym));
      return true;
    case SDL_CONTROLLERDEVICEADDED:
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

Gamepads::~Gamepads() {
  for (auto& kv : open_) SDL_GameControllerClose(kv.second);
}

bool Gamepads::added(int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    std::fprintf(stderr, "kobi: cannot use game controller %d (%s)\n", deviceIndex, SDL_GetError());
    return false;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (open_.count(id)) {
    SDL_GameControllerClose(pad);  // already ours: SDL reports the pads present at start once more
    return false;
  }
  open_[id] = pad;
  return true;
}

bool Gamepads::removed(SDL_JoystickID instance) {
  auto it = open_.find(instance);
  if (it == open_.end()) return false;
  SDL_GameControllerClose(it->second);
  open_.erase(it);
  return true;
}

}  // namespace host
