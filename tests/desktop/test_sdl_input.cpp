// SDL's keys and controller events in the game's terms.
#include <gtest/gtest.h>

#include "sdl_input.h"

namespace {

TEST(SdlInput, KeysButtonsAndAxesMapToTheGamesInputs) {
  const std::pair<SDL_Keycode, host::Key> keys[] = {
      {SDLK_ESCAPE, host::Key::Escape}, {SDLK_p, host::Key::P},           {SDLK_SPACE, host::Key::Space},
      {SDLK_r, host::Key::R},           {SDLK_RETURN, host::Key::Return}, {SDLK_KP_ENTER, host::Key::Return},
      {SDLK_m, host::Key::M},           {SDLK_F11, host::Key::F11},       {SDLK_LALT, host::Key::Alt},
      {SDLK_RALT, host::Key::Alt},      {SDLK_q, host::Key::Unknown},     {SDLK_F12, host::Key::Unknown},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(host::keyFor(k.first), k.second) << SDL_GetKeyName(k.first);
    // The automation names keys as SDL does, so both roads reach the same key.
    if (k.second != host::Key::Unknown) EXPECT_EQ(host::keyNamed(SDL_GetKeyName(k.first)), k.second);
  }
  const SDL_GameControllerButton buttons[] = {
      SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_BACK,
      SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
  };
  for (SDL_GameControllerButton b : buttons) {
    const char* name = SDL_GameControllerGetStringForButton(b);
    EXPECT_NE(host::padButtonFor(Uint8(b)), host::PadButton::Unknown) << name;
    EXPECT_EQ(host::padButtonFor(Uint8(b)), host::padButtonNamed(name)) << name;
  }
  EXPECT_EQ(host::padButtonFor(SDL_CONTROLLER_BUTTON_GUIDE), host::PadButton::Unknown);
  for (SDL_GameControllerAxis a :
       {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
    const char* name = SDL_GameControllerGetStringForAxis(a);
    EXPECT_NE(host::padAxisFor(Uint8(a)), host::PadAxis::Unknown) << name;
    EXPECT_EQ(host::padAxisFor(Uint8(a)), host::padAxisNamed(name)) << name;
  }
  EXPECT_FLOAT_EQ(host::axisValue(-32768), -1);
  EXPECT_FLOAT_EQ(host::axisValue(32767), 1);
  EXPECT_FLOAT_EQ(host::axisValue(0), 0);
}

}  // namespace
