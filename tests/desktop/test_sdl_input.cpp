// SDL's keys and controller events in the game's terms.
#include <gtest/gtest.h>

#include <memory>

#include "../common/input_fixture.h"
#include "sdl_input.h"

namespace {

TEST(SdlInput, KeysButtonsAndAxesMapToTheGamesInputs) {
  // Several keys may share one meaning, as both Alts and both Enters do; q and F12 stand for keys
  // the game does not use.
  const std::pair<SDL_Keycode, host::Key> keys[] = {
      {SDLK_ESCAPE, host::Key::Escape}, {SDLK_p, host::Key::P},           {SDLK_SPACE, host::Key::Space},
      {SDLK_r, host::Key::R},           {SDLK_RETURN, host::Key::Return}, {SDLK_KP_ENTER, host::Key::Return},
      {SDLK_m, host::Key::M},           {SDLK_F11, host::Key::F11},       {SDLK_LALT, host::Key::Alt},
      {SDLK_RALT, host::Key::Alt},      {SDLK_q, host::Key::Unknown},     {SDLK_F12, host::Key::Unknown},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(desktop::keyFor(k.first), k.second) << SDL_GetKeyName(k.first);
    // The automation names keys as SDL does, so both roads reach the same key.
    if (k.second != host::Key::Unknown) {
      // Unknown keys are left out, since this check is only about names that must lead to a key
      // the game uses.
      EXPECT_EQ(host::keyNamed(SDL_GetKeyName(k.first)), k.second);
    }
  }
  const SDL_GameControllerButton buttons[] = {
      SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_BACK,
      SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
  };
  for (SDL_GameControllerButton b : buttons) {
    const char* name = SDL_GameControllerGetStringForButton(b);
    // Checked apart from the name comparison below, which would also hold if both sides gave
    // Unknown.
    EXPECT_NE(desktop::padButtonFor(Uint8(b)), host::PadButton::Unknown) << name;
    EXPECT_EQ(desktop::padButtonFor(Uint8(b)), host::padButtonNamed(name)) << name;
  }
  EXPECT_EQ(desktop::padButtonFor(SDL_CONTROLLER_BUTTON_GUIDE), host::PadButton::Unknown);
  for (SDL_GameControllerAxis a :
       {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
    const char* name = SDL_GameControllerGetStringForAxis(a);
    EXPECT_NE(desktop::padAxisFor(Uint8(a)), host::PadAxis::Unknown) << name;
    EXPECT_EQ(desktop::padAxisFor(Uint8(a)), host::padAxisNamed(name)) << name;
  }
  // SDL's axis range is uneven: dividing -32768 by 32767 would give about -1.00003, yet both ends
  // must come out as exactly one unit from the centre.
  EXPECT_FLOAT_EQ(desktop::axisValue(-32768), -1);
  EXPECT_FLOAT_EQ(desktop::axisValue(32767), 1);
  EXPECT_FLOAT_EQ(desktop::axisValue(0), 0);
}

}  // namespace

namespace {

// A controller plugged in, used and pulled out again, through SDL's own events.
class VirtualPadTest : public InputFixture {
 protected:
  void SetUp() override {
    // SDL must be running before a test attaches a device or pumps events. The pads_ object
    // already exists by now, because it is built with the fixture, ahead of SetUp.
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    InputFixture::SetUp();
  }
  void TearDown() override {
    // The pads go first, while the input they report to and SDL itself are still alive; SDL_Quit
    // comes last.
    pads_.reset();
    InputFixture::TearDown();
    SDL_Quit();
  }
  // Everything SDL has queued, as the window loop hands it on; how many were input events.
  int pump() {
    // A virtual device's new button and axis values turn into events at a joystick update, so this
    // comes before the polling.
    SDL_JoystickUpdate();
    int handled = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handled += desktop::dispatchInput(e, *input_, *pads_) ? 1 : 0;
    return handled;
  }
  std::unique_ptr<desktop::Gamepads> pads_ = std::make_unique<desktop::Gamepads>();
};

TEST_F(VirtualPadTest, AHeldKeyPressesItsButtonOnceWhateverSdlRepeats) {
  // The picture is registered under the name the toggle is created with below, before anything
  // asks for it.
  graphics_.addPicture("sound.png", 40, 40);
  int presses = 0;
  engine::Ptr<Screen> screen = engine::make<Screen>();
  ASSERT_TRUE(screen->init());
  auto toggle =
      engine::MenuItemImage::create("sound.png", "sound.png", [&](engine::MenuItem*) { ++presses; });
  auto menu = engine::Menu::create({toggle});
  screen->addChild(menu);
  // The role is what ties the M key to this toggle; the test never touches the button's position.
  screen->set_role(toggle, ButtonRole::Sound);
  runScreen(screen);

  // The key events are built by hand and passed straight to dispatchInput, so SDL's queue and a
  // real keyboard play no part.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_m;
  // One real press followed by three auto-repeats. Each must be reported as handled, though only
  // the first may raise the count.
  for (Uint8 repeat : {0, 1, 1, 1}) {
    e.key.repeat = repeat;
    EXPECT_TRUE(desktop::dispatchInput(e, *input_, *pads_));
  }
  e.type = SDL_KEYUP;
  e.key.repeat = 0;
  desktop::dispatchInput(e, *input_, *pads_);
  EXPECT_EQ(presses, 1) << "SDL's auto-repeats of a held key are not presses";
  // The repeat field is still 0 from the release above, so this is a fresh press and the count
  // goes from 1 to 2.
  e.type = SDL_KEYDOWN;
  desktop::dispatchInput(e, *input_, *pads_);
  EXPECT_EQ(presses, 2) << "a new press after the key came up";
}

TEST_F(VirtualPadTest, PluggingUsingAndUnpluggingReachTheGamesInput) {
  // Gives a device index, or a negative number on failure. The device has every standard axis and
  // button and no hats.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  EXPECT_GT(pump(), 0);  // the device added event opens it
  EXPECT_FALSE(input_->padShown()) << "a pad only shows its marks once it is used";

  // The test needs its own handle to set buttons and axes. SDL counts the opens of a joystick, so
  // closing this one later does not close the one opened through dispatchInput.
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  // Setting the button only changes the device's state; the input hears of it in the pump() that
  // follows.
  ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED), 0);
  EXPECT_GT(pump(), 0);
  EXPECT_TRUE(input_->padShown());
  // 32767 is the trigger pulled fully. Its events are drained here so that the count after the
  // detach does not include them.
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), 0);
  pump();
  SDL_JoystickClose(stick);

  // Takes the device index from the attach, not the handle, which is already closed.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  EXPECT_GT(pump(), 0);  // the device removed event: the last pad gone hides the marks
  EXPECT_FALSE(input_->padShown());
}

}  // namespace
