// Keys and the pad on a small screen of our own: which button each key presses by its role,
// what a held touch still lets through, the focus steps and the pad's fire.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../common/input_fixture.h"

namespace {

using engine::Director;
using engine::Vec2;
using host::Key;
using host::PadAxis;
using host::PadButton;

// Buttons at given points, each with an optional role; it notes what was pressed and touched.
class RoleScreen : public Screen {
 public:
  bool init() override {
    if (!Screen::init()) return false;
    menu = engine::Menu::create({});
    menu->setPosition(0, 0);
    addChild(menu, 1);
    return true;
  }
  engine::MenuItem* add(const std::string& picture, Vec2 at, std::optional<ButtonRole> role) {
    auto item = engine::MenuItemImage::create(
        picture, picture, [this, picture](engine::MenuItem*) { pressed.push_back(picture); });
    item->setPosition(at);
    menu->addItem(item);
    if (role) set_role(item, *role);
    return item;
  }
  bool is_run() const override { return run; }
  void onTouchBegan(const engine::Touch&) override { ++began; }
  void onTouchEnded(const engine::Touch&) override { ++ended; }

  bool run = false;
  int began = 0, ended = 0;
  std::vector<std::string> pressed;
  engine::Ptr<engine::Menu> menu;
};

class InputTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    for (const char* p : {"resume.png", "back.png", "pause.png", "cannon.png", "rocket.png", "save.png",
                          "replay.png", "sound.png", "plain.png", "top.png", "middle.png", "bottom.png"})
      graphics_.addPicture(p, 40, 40);
    screen_ = engine::make<RoleScreen>();
    ASSERT_TRUE(screen_->init());
    runScreen(screen_);
  }
  void TearDown() override {
    screen_ = nullptr;
    InputFixture::TearDown();
  }
  /// A key pressed and let go; what it pressed.
  std::string key(Key k) {
    const std::string did = input_->keyDown(k);
    input_->keyUp(k);
    return did;
  }
  /// A run in play: the screen aims with its touches.
  void playRun() {
    screen_->run = true;
    screen_->setTouchEnabled(true);
  }

  engine::Ptr<RoleScreen> screen_;
};

TEST_F(InputTest, EachKeyPressesTheFirstOfItsRolesThatIsShown) {
  engine::MenuItem* resume = screen_->add("resume.png", {100, 100}, ButtonRole::Resume);
  engine::MenuItem* back = screen_->add("back.png", {200, 100}, ButtonRole::Back);
  screen_->add("pause.png", {300, 100}, ButtonRole::Pause);
  engine::MenuItem* save = screen_->add("save.png", {400, 100}, ButtonRole::Continue);
  screen_->add("replay.png", {500, 100}, ButtonRole::Replay);
  screen_->add("plain.png", {600, 100}, std::nullopt);  // a button no key stands for
  struct Case {
    bool resumeShown, backShown, saveShown;
    Key key;
    const char* did;
  };
  const Case cases[] = {
      {true, true, true, Key::Escape, "resume.png"},  // resume wins over the pause toggle under it
      {false, true, true, Key::Escape, "back.png"},
      {false, false, true, Key::Escape, "pause.png"},
      {true, true, true, Key::P, "resume.png"},  // P on the pause panel resumes, as Esc does
      {false, true, true, Key::P, "pause.png"},  // and is never a back key
      {true, true, true, Key::Return, "save.png"},
      {true, true, false, Key::Return, "replay.png"},
      {true, true, true, Key::M, ""},  // no sound button here
      {true, true, true, Key::Space, ""},
      {true, true, true, Key::Unknown, ""},
  };
  for (const Case& c : cases) {
    resume->setVisible(c.resumeShown);
    back->setVisible(c.backShown);
    save->setVisible(c.saveShown);
    screen_->pressed.clear();
    EXPECT_EQ(key(c.key), c.did) << int(c.key) << " resume " << c.resumeShown << " back " << c.backShown;
    EXPECT_EQ(screen_->pressed, c.did[0] ? std::vector<std::string>{c.did} : std::vector<std::string>{});
  }
}

TEST_F(InputTest, ADisabledOrHiddenMenuPressesNothing) {
  screen_->add("cannon.png", {100, 100}, ButtonRole::FireCannon);
  screen_->menu->setEnabled(false);
  EXPECT_EQ(key(Key::Space), "");
  screen_->menu->setEnabled(true);
  screen_->menu->setVisible(false);
  EXPECT_EQ(key(Key::Space), "");
  screen_->menu->setVisible(true);
  EXPECT_EQ(key(Key::Space), "cannon.png");
}

TEST_F(InputTest, WhileTheMouseHoldsTheAimOnlyTheWeaponsFire) {
  playRun();
  screen_->add("cannon.png", {100, 100}, ButtonRole::FireCannon);
  screen_->add("rocket.png", {100, 200}, ButtonRole::FireRocket);
  screen_->add("pause.png", {100, 300}, ButtonRole::Pause);
  touches_->began({700, 400});  // on the play field: the turret aims and fires
  ASSERT_EQ(screen_->began, 1);
  EXPECT_EQ(key(Key::Space), "cannon.png");
  EXPECT_EQ(key(Key::R), "rocket.png");
  EXPECT_EQ(key(Key::Escape), "") << "the screen must not change under the held mouse";
  EXPECT_EQ(key(Key::P), "");
  touches_->ended({700, 400});
  EXPECT_EQ(key(Key::P), "pause.png");
  EXPECT_EQ(screen_->pressed, (std::vector<std::string>{"cannon.png", "rocket.png", "pause.png"}));
}

TEST_F(InputTest, PressByRoleAnswersThePictureAndRolesAreAskedOfTheScreen) {
  engine::MenuItem* sound = screen_->add("sound.png", {100, 100}, ButtonRole::Sound);
  engine::MenuItem* plain = screen_->add("plain.png", {200, 100}, std::nullopt);
  EXPECT_EQ(input_->press(ButtonRole::Sound), "sound.png");
  EXPECT_EQ(input_->press(ButtonRole::Replay), "");
  EXPECT_EQ(host::Input::roleOf(sound), ButtonRole::Sound);
  EXPECT_EQ(host::Input::roleOf(plain), std::nullopt);
  ButtonRole named = ButtonRole::Back;
  ASSERT_TRUE(role_named(role_name(ButtonRole::FireRocket), named));
  EXPECT_EQ(named, ButtonRole::FireRocket);
  EXPECT_FALSE(role_named("jump", named));
}

TEST_F(InputTest, TheStickAndTheDpadStepTheFocusTheWayTheyPoint) {
  screen_->add("top.png", {512, 600}, std::nullopt);
  screen_->add("middle.png", {512, 384}, std::nullopt);
  screen_->add("bottom.png", {512, 150}, std::nullopt);
  input_->padAdded();
  auto focused = [this] { return host::Input::nameOf(input_->focused()); };
  EXPECT_EQ(input_->padButton(PadButton::A, true), "focus");  // the first press shows the focus
  input_->padButton(PadButton::A, false);
  ASSERT_EQ(focused(), "middle.png");

  // The stick's y points down: pushed up (negative) the focus goes up the screen.
  struct Step {
    float stickY;
    const char* lands;
  };
  for (const Step& s :
       {Step{-1, "top.png"}, Step{1, "middle.png"}, Step{1, "bottom.png"}, Step{-1, "middle.png"}}) {
    input_->padAxis(PadAxis::LeftY, s.stickY);
    input_->tick(1.0 / 60);
    input_->padAxis(PadAxis::LeftY, 0);
    input_->tick(1.0 / 60);
    EXPECT_EQ(focused(), s.lands) << "stick y " << s.stickY;
  }
  input_->padButton(PadButton::Up, true);
  EXPECT_EQ(focused(), "top.png");
  input_->padButton(PadButton::Down, true);
  input_->padButton(PadButton::Down, true);
  EXPECT_EQ(focused(), "bottom.png");
  EXPECT_EQ(input_->padButton(PadButton::A, true), "bottom.png");
}

TEST_F(InputTest, TheTurretFiresWhileEitherTheTriggerOrAIsHeld) {
  playRun();
  input_->padAdded();
  input_->tick(1.0 / 60);
  ASSERT_TRUE(input_->aiming());
  struct Step {
    const char* what;
    bool trigger, down;  // the trigger (else A) pulled (down) or let go
    bool firing;
  };
  const Step steps[] = {
      {"trigger pulled", true, true, true},   {"A pressed", false, true, true},
      {"A let go", false, false, true},  // the trigger still holds the fire
      {"A pressed again", false, true, true}, {"trigger let go", true, false, true},  // A holds it
      {"A let go", false, false, false},
  };
  for (const Step& s : steps) {
    if (s.trigger)
      input_->padAxis(PadAxis::RightTrigger, s.down ? 1.0f : 0.0f);
    else
      input_->padButton(PadButton::A, s.down);
    EXPECT_EQ(input_->firing(), s.firing) << s.what;
  }
  EXPECT_EQ(screen_->began, 1) << "one touch held from the first pull to the last release";
  EXPECT_EQ(screen_->ended, 1);
}

}  // namespace
