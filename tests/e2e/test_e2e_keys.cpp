// Keys through the real binary: each key presses the button it stands for on its screen, and
// nothing when that button is hidden or absent.
#include <gtest/gtest.h>

#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

/// Presses and releases a key; what the game did with it ("" for nothing).
std::string key(KobiProcess& kobi, const char* name) {
  Json down = kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "down"));
  EXPECT_TRUE(KobiProcess::isOk(down.get())) << name;
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "up"));
  return down ? KobiProcess::text(down.get(), "did") : "?";
}

json_t* field(const Json& state, const char* name) { return json_object_get(state.get(), name); }

TEST(E2eKeys, EachScreensKeysPressTheirButtonsAndNoOthers) {
  struct Case {
    const char* start;
    const char* key;
    const char* did;    // the button pressed, "" for none
    const char* after;  // the screen a second later
  };
  const Case cases[] = {
      {"Main_page", "Escape", "", "Main_page"},  // no back button on the main page
      {"Main_page", "Space", "", "Main_page"},
      {"Main_page", "Return", "", "Main_page"},
      {"Store", "Escape", "back_store.png", "Main_page"},
      {"Store", "M", "", "Store"},  // the sound toggle is the main page's
      {"StoreCoins", "Escape", "back_store.png", "Store"},
      {"comic", "Escape", "cross_store.png", "GameScene"},  // skip: the first run starts
      {"AfterGameScreen", "Return", "sreplay.png", "GameScene"},
      {"AfterGameScreen", "Escape", "shome.png", "Main_page"},  // back, as its home button
      {"IntroLayer", "Escape", "", "IntroLayer"},
      {"AfterGameScreen", "F11", "fullscreen", "AfterGameScreen"},  // on every screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.key);
    KobiProcess kobi({"--start", c.start});
    ASSERT_TRUE(kobi.started());
    kobi.step(c.start == std::string("IntroLayer") ? 0.2 : 1.0);
    EXPECT_EQ(key(kobi, c.key), c.did);
    kobi.step(c.start == std::string("IntroLayer") ? 0.2 : 1.0);
    EXPECT_EQ(kobi.screen(), c.after);
  }
}

TEST(E2eKeys, AltEnterSwitchesFullscreenInsteadOfPressingEnter) {
  KobiProcess kobi({"--start", "AfterGameScreen"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  kobi.command(R"({"cmd":"key","name":"Left Alt","phase":"down"})");
  EXPECT_EQ(key(kobi, "Return"), "fullscreen");
  kobi.command(R"({"cmd":"key","name":"Left Alt","phase":"up"})");
  kobi.step(1.0);
  EXPECT_EQ(kobi.screen(), "AfterGameScreen") << "Alt+Enter is not the replay button";
  EXPECT_EQ(key(kobi, "Return"), "sreplay.png");  // Enter alone again
}

TEST(E2eKeys, MSwitchesTheStoredSoundLikeTheToggle) {
  KobiProcess kobi({"--start", "Main_page"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  ASSERT_EQ(kobi.setting("sound_on"), 1);
  EXPECT_NE(key(kobi, "M"), "");
  EXPECT_EQ(kobi.setting("sound_on"), 0);
  key(kobi, "M");
  EXPECT_EQ(kobi.setting("sound_on"), 1);
}

TEST(E2eKeys, ARunIsPlayedAndPausedFromTheKeyboard) {
  KobiProcess kobi({"--start", "GameScene", "--seed", "3"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  EXPECT_EQ(key(kobi, "Escape"), "cross_red.png");  // the shop before the run closes
  kobi.step(0.5);
  Json state = kobi.command(R"({"cmd":"state"})");
  ASSERT_TRUE(json_is_true(field(state, "touch_enabled")));

  const long long cannons = kobi.setting("total_cannons"), rockets = kobi.setting("total_rockets");
  // The mouse held on the play field aims and fires the turret; Space still fires the cannon.
  kobi.command(R"({"cmd":"touch","phase":"began","x":700,"y":450})");
  kobi.step(0.1);
  EXPECT_EQ(key(kobi, "Space"), "canon.png");
  EXPECT_EQ(key(kobi, "P"), "") << "nothing but the weapons while the mouse is held";
  kobi.step(0.1);
  kobi.command(R"({"cmd":"touch","phase":"ended","x":700,"y":450})");
  EXPECT_EQ(kobi.setting("total_cannons"), cannons - 1);
  kobi.step(3.0);  // the ball lands before the rocket may fly
  EXPECT_EQ(key(kobi, "R"), "rocket_btn.png");
  kobi.step(0.1);
  EXPECT_EQ(kobi.setting("total_rockets"), rockets - 1);
  kobi.step(3.0);

  EXPECT_EQ(key(kobi, "P"), "pause_button.jpg");
  kobi.step(1.0);
  state = kobi.command(R"({"cmd":"state"})");
  EXPECT_TRUE(json_is_true(field(state, "is_paused")));
  EXPECT_EQ(visible_button(kobi, 6, "resume.png").tag, 6);
  const long long distance = kobi.setting("distance");
  kobi.step(1.0);
  EXPECT_EQ(kobi.setting("distance"), distance) << "paused";
  EXPECT_EQ(key(kobi, "Escape"), "resume.png");  // on the pause panel Esc resumes
  kobi.step(1.0);
  state = kobi.command(R"({"cmd":"state"})");
  EXPECT_FALSE(json_is_true(field(state, "is_paused")));
  EXPECT_GT(kobi.setting("distance"), distance);
  EXPECT_EQ(visible_button(kobi, 6, "resume.png").tag, -1);

  // P pauses and, on the pause panel, resumes as Esc does: the panel goes and the run plays on.
  EXPECT_EQ(key(kobi, "P"), "pause_button.jpg");
  kobi.step(1.0);
  ASSERT_EQ(visible_button(kobi, 6, "resume.png").tag, 6);
  EXPECT_EQ(key(kobi, "P"), "resume.png");
  kobi.step(1.0);
  state = kobi.command(R"({"cmd":"state"})");
  EXPECT_FALSE(json_is_true(field(state, "is_paused")));
  EXPECT_EQ(visible_button(kobi, 6, "resume.png").tag, -1);
  for (const NodeInfo& n : node_list(kobi)) EXPECT_NE(n.tag, 777) << "the pause panel's backdrop is gone";
}

TEST(E2eKeys, OnTheSaveMePromptOnlyEnterActsAndPaysToContinue) {
  KobiProcess kobi({"--start", "GameScene", "--seed", "5"});
  ASSERT_TRUE(kobi.started());
  kobi.set("coins", 50000);
  kobi.step(1.0);
  key(kobi, "Escape");
  // The first stage's enemies reach a level-1 car that never shoots back.
  bool down = false;
  for (int i = 0; i < 240 && !down; ++i) {
    kobi.step(1.0);
    Json state = kobi.command(R"({"cmd":"state"})");
    down = json_is_true(field(state, "car_down"));
  }
  ASSERT_TRUE(down) << "the car was never destroyed";
  kobi.step(0.6);                     // the prompt slides in
  EXPECT_EQ(key(kobi, "Space"), "");  // the weapon buttons are hidden under the prompt
  EXPECT_EQ(key(kobi, "R"), "");
  EXPECT_EQ(key(kobi, "Return"), "save.png");
  kobi.step(0.5);
  Json state = kobi.command(R"({"cmd":"state"})");
  EXPECT_FALSE(json_is_true(field(state, "car_down")));
  EXPECT_FALSE(json_is_true(field(state, "is_paused")));
  EXPECT_LT(kobi.setting("coins"), 50000);
}

TEST(E2eKeys, AHostPanelTakesTheKeysAndEscapeClosesIt) {
  KobiProcess kobi({"--start", "Main_page"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  ASSERT_TRUE(open_leaderboard(kobi));
  ASSERT_TRUE(leaderboard_shown(kobi));
  EXPECT_EQ(key(kobi, "M"), "");  // the sound toggle lies under the panel
  EXPECT_EQ(kobi.setting("sound_on"), 1);
  EXPECT_EQ(key(kobi, "Escape"), "close");
  kobi.step(0.5);  // it slides away
  EXPECT_FALSE(leaderboard_shown(kobi));
  EXPECT_EQ(kobi.screen(), "Main_page");
}

TEST(E2eKeys, BadKeyCommandsAreAnsweredAndChangeNothing) {
  KobiProcess kobi({"--start", "Store"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  for (const char* bad : {R"({"cmd":"key","name":"Escape"})", R"({"cmd":"key","phase":"down"})",
                          R"({"cmd":"key","name":"Escape","phase":"sideways"})"}) {
    Json r = kobi.command(bad);
    EXPECT_FALSE(KobiProcess::isOk(r.get())) << bad;
  }
  EXPECT_EQ(key(kobi, "NoSuchKey"), "");
  EXPECT_EQ(key(kobi, "Escape"), "back_store.png");  // the key still works after them
}

}  // namespace
