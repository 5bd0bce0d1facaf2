// A gamepad through the real binary: a focus mark that A presses on the menus, and in a run an
// aiming cross the turret follows while the trigger is held.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

Json button(KobiProcess& kobi, const char* name, const char* phase = "down") {
  return kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "pad", "button", name, "phase", phase));
}
/// Presses and releases a pad button; the answer to the press.
Json press(KobiProcess& kobi, const char* name) {
  Json r = button(kobi, name, "down");
  button(kobi, name, "up");
  return r;
}
Json axis(KobiProcess& kobi, const char* name, double value) {
  return kobi.command(json_pack("{s:s,s:s,s:f}", "cmd", "pad", "axis", name, "value", value));
}
std::string did(const Json& r) { return r ? KobiProcess::text(r.get(), "did") : "?"; }
std::string focus(const Json& r) { return r ? KobiProcess::text(r.get(), "focus") : "?"; }
/// The plain coloured boxes above the game: what the pad's marks are drawn with.
size_t overlayBoxes(KobiProcess& kobi) {
  Json r = kobi.command(R"({"cmd":"nodes"})");
  size_t count = 0, i;
  json_t* n;
  json_array_foreach(json_object_get(r.get(), "overlay"), i,
                     n) if (KobiProcess::text(n, "kind") == "layer")++ count;
  return count;
}
int gunShots(KobiProcess& kobi) {
  Json r = kobi.command(R"({"cmd":"audio"})");
  int shots = 0;
  size_t i;
  json_t* call;
  json_array_foreach(json_object_get(r.get(), "calls"), i,
                     call) if (KobiProcess::text(call, "file") == "gun.mp3")++ shots;
  return shots;
}

TEST(E2ePad, TheFocusMovesBetweenVisibleButtonsAndAPressesIt) {
  KobiProcess kobi({"--start", "Store"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  kobi.command(R"({"cmd":"pad","event":"added"})");
  EXPECT_EQ(overlayBoxes(kobi), 0u) << "nothing shows before the pad is used";

  // The first push shows the focus on a button; later pushes walk from it.
  Json r = press(kobi, "dpright");
  EXPECT_EQ(did(r), "focus");
  const std::string first = focus(r);
  EXPECT_NE(first, "");
  EXPECT_GT(overlayBoxes(kobi), 0u);
  std::vector<std::string> visible;
  for (const NodeInfo& n : node_list(kobi))
    if (n.visible && n.kind == "button") visible.push_back(n.picture);
  EXPECT_NE(std::find(visible.begin(), visible.end(), first), visible.end());

  // The back button sits at the top left: up and left lead there.
  std::string now = first;
  for (int i = 0; i < 8 && now != "back_store.png"; ++i) now = focus(press(kobi, i % 2 ? "dpleft" : "dpup"));
  ASSERT_EQ(now, "back_store.png");
  // The stick steps the focus as the d-pad does, and coming back to it lands where it was.
  axis(kobi, "leftx", 1.0);
  kobi.step(0.05);
  axis(kobi, "leftx", 0.0);
  r = axis(kobi, "lefty", 0.0);
  EXPECT_NE(focus(r), "back_store.png");
  press(kobi, "dpleft");
  EXPECT_EQ(did(press(kobi, "a")), "back_store.png");
  kobi.step(1.0);
  EXPECT_EQ(kobi.screen(), "Main_page");

  // The mouse or a finger hides the marks until the pad is used again.
  r = press(kobi, "dpdown");
  EXPECT_GT(overlayBoxes(kobi), 0u);
  kobi.tap(2, 2);
  EXPECT_EQ(overlayBoxes(kobi), 0u);
  kobi.command(R"({"cmd":"pad","event":"removed"})");
  EXPECT_EQ(overlayBoxes(kobi), 0u);
}

TEST(E2ePad, InARunTheStickAimsTheTriggerFiresAndTheButtonsAreTheWeapons) {
  KobiProcess kobi({"--start", "GameScene", "--seed", "11"});
  ASSERT_TRUE(kobi.started());
  kobi.command(R"({"cmd":"pad","event":"added"})");
  kobi.step(1.0);
  // The shop before the run takes the focus: A shows it, Start closes the shop.
  Json r = press(kobi, "a");
  EXPECT_EQ(did(r), "focus");
  EXPECT_FALSE(json_is_true(json_object_get(r.get(), "aiming")));
  EXPECT_EQ(did(press(kobi, "start")), "cross_red.png");
  kobi.step(0.5);

  r = axis(kobi, "leftx", 0.0);
  ASSERT_TRUE(json_is_true(json_object_get(r.get(), "aiming")));
  json_t* cross = json_object_get(r.get(), "cross");
  const double x0 = json_number_value(json_array_get(cross, 0)),
               y0 = json_number_value(json_array_get(cross, 1));
  // A fifth of a second right and up at full travel.
  axis(kobi, "leftx", 1.0);
  axis(kobi, "lefty", -1.0);
  kobi.step(0.2);
  axis(kobi, "leftx", 0.0);
  r = axis(kobi, "lefty", 0.0);
  cross = json_object_get(r.get(), "cross");
  const double x1 = json_number_value(json_array_get(cross, 0)),
               y1 = json_number_value(json_array_get(cross, 1));
  EXPECT_GT(x1, x0 + 100);
  EXPECT_GT(y1, y0 + 100);
  EXPECT_LT(x1, 1024);
  EXPECT_LT(y1, 768);
  EXPECT_FALSE(json_is_true(json_object_get(r.get(), "firing")));

  gunShots(kobi);  // drop what played so far
  r = axis(kobi, "righttrigger", 1.0);
  EXPECT_TRUE(json_is_true(json_object_get(r.get(), "firing")));
  kobi.step(1.2);
  EXPECT_GE(gunShots(kobi), 3) << "one shot at the pull, then one each half second";
  Json state = kobi.command(R"({"cmd":"state"})");
  const std::pair<double, double> padTarget(
      json_number_value(json_array_get(json_object_get(state.get(), "fire_target"), 0)),
      json_number_value(json_array_get(json_object_get(state.get(), "fire_target"), 1)));
  axis(kobi, "righttrigger", 0.0);
  kobi.step(1.2);
  EXPECT_EQ(gunShots(kobi), 0) << "letting go stops the fire";
  // The turret aimed where a finger on the cross would have aimed it.
  kobi.command(json_pack("{s:s,s:s,s:f,s:f}", "cmd", "touch", "phase", "began", "x", x1, "y", y1));
  kobi.command(json_pack("{s:s,s:s,s:f,s:f}", "cmd", "touch", "phase", "ended", "x", x1, "y", y1));
  state = kobi.command(R"({"cmd":"state"})");
  json_t* target = json_object_get(state.get(), "fire_target");
  EXPECT_DOUBLE_EQ(json_number_value(json_array_get(target, 0)), padTarget.first);
  EXPECT_DOUBLE_EQ(json_number_value(json_array_get(target, 1)), padTarget.second);

  const long long cannons = kobi.setting("total_cannons");
  EXPECT_EQ(did(press(kobi, "x")), "canon.png");
  kobi.step(0.1);
  EXPECT_EQ(kobi.setting("total_cannons"), cannons - 1);

  // Start pauses; on the pause panel the focus returns, and Start resumes.
  EXPECT_EQ(did(press(kobi, "start")), "pause_button.jpg");
  kobi.step(1.0);
  r = press(kobi, "dpleft");
  EXPECT_FALSE(json_is_true(json_object_get(r.get(), "aiming")));
  EXPECT_NE(focus(r), "");
  EXPECT_EQ(did(press(kobi, "start")), "resume.png");
  kobi.step(0.5);
  state = kobi.command(R"({"cmd":"state"})");
  EXPECT_FALSE(json_is_true(json_object_get(state.get(), "is_paused")));
}

TEST(E2ePad, AHostPanelTakesTheFocusAndACloses) {
  KobiProcess kobi({"--start", "Main_page"});
  ASSERT_TRUE(kobi.started());
  kobi.step(1.0);
  ASSERT_TRUE(open_leaderboard(kobi));
  Json r = press(kobi, "dpup");
  EXPECT_EQ(focus(r), "Close") << "only the panel's buttons can take the focus";
  EXPECT_EQ(did(press(kobi, "a")), "Close");
  kobi.step(0.5);  // it slides away
  EXPECT_FALSE(leaderboard_shown(kobi));
  EXPECT_EQ(kobi.screen(), "Main_page");
}

TEST(E2ePad, BadPadCommandsAreRefused) {
  KobiProcess kobi({"--start", "Main_page"});
  ASSERT_TRUE(kobi.started());
  for (const char* bad :
       {R"({"cmd":"pad"})", R"({"cmd":"pad","button":"turbo","phase":"down"})",
        R"({"cmd":"pad","button":"a"})", R"({"cmd":"pad","axis":"leftx"})",
        R"({"cmd":"pad","axis":"leftx","value":3})", R"({"cmd":"pad","axis":"spin","value":0})"}) {
    Json r = kobi.command(bad);
    EXPECT_FALSE(KobiProcess::isOk(r.get())) << bad;
  }
  EXPECT_EQ(kobi.screen(), "Main_page");
}

}  // namespace
