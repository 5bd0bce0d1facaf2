// Automation commands against a small screen: the frame clock, the node list, state and settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "../common/temp_folder.h"
#include "automation.h"
#include "engine/render/null_graphics.h"

namespace {

using engine::Director;

// Gives back one reference, so it fits values the caller owns, such as the result of json_loads.
// Pointers from json_object_get and json_array_get are borrowed: they must not be wrapped in this
// and stay valid only while the owning Json lives.
struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

// A screen with one counter timer, reporting one field of each kind to the automation's state.
class CountingScreen : public Screen {
 public:
  // The timer is added only after the base class has succeeded. At ten ticks a second, the tests
  // can work out the count from the time stepped.
  bool init() override {
    if (!Screen::init()) return false;
    schedule("count_up", [this] { ++ticks; }, 0.1f);
    return true;
  }
  std::string screenName() const override { return "CountingScreen"; }
  // Reports an integer, a real, a boolean, a point, a list and a group of records, one call for
  // each form the state answer has to carry.
  void inspect(StateVisitor& v) const override {
    Screen::inspect(v);
    v.field("ticks", ticks);
    v.field("half", 0.5);
    v.field("odd", ticks % 2 == 1);
    v.field("aim", engine::Vec2(3, 4));
    v.field("levels", std::vector<int>{7, 8});
    // The function is called for each index below 2, so the records are index 0 with square 0 and
    // index 1 with square 1. The cast reports the square as a real and not an integer.
    v.records("pairs", 2, [](int i, StateVisitor& r) {
      r.field("index", i);
      r.field("square", double(i * i));
    });
  }
  // The three touch handlers log the phase and the whole part of x, so a test can compare the
  // order and place of touches as plain text.
  void onTouchBegan(const engine::Touch& t) override { touches.push_back("began " + std::to_string(int(t.location.x))); }
  void onTouchMoved(const engine::Touch& t) override { touches.push_back("moved " + std::to_string(int(t.location.x))); }
  void onTouchEnded(const engine::Touch& t) override { touches.push_back("ended " + std::to_string(int(t.location.x))); }
  int ticks = 0;
  std::vector<std::string> touches;
};

// Stands in for the game and counts its trips to the background and back, so a test can see that
// the commands reach the application.
class NoApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { ++background; }
  void applicationWillEnterForeground() override { ++foreground; }
  int background = 0, foreground = 0;
};

// Builds the host's session and automation around one small screen, with graphics that draw
// nothing and audio that records its calls. Commands go in as text through ask, and effects are
// checked both in the answers and directly on these members.
class AutomationTest : public ::testing::Test {
 protected:
  TempFolder folder_{"kobi-automation"};  // removed last, after what writes into it
  // Initialised from the folder's path, so it must stay declared after folder_.
  const std::string dir_ = folder_.path();
  void SetUp() override {
    // The settings file lies in the temporary folder, so a test starts without values left by
    // another one.
    settings_ = std::make_unique<engine::SettingsStore>(dir_ + "/settings.txt");
    // The size matters: the geometry and touch tests work out their expected numbers from a
    // picture 10 wide and 20 high.
    graphics_.addPicture("box.png", 10, 20);
    graphics_.addFont("SketchBlock.ttf");
    engine::Services s;
    // The services hold plain pointers to this fixture's members, so the members must outlive the
    // director's use of them.
    s.graphics = &graphics_;
    s.audio = &audio_;
    s.settings = settings_.get();
    s.bridge = &bridge_;
    Director::get()->setServices(s);
    Director::get()->setWinSize({1024, 768});
    host::HostServices::Setup setup;
    setup.leaderboardPath = dir_ + "/board.txt";
    // Built in the order of need: the session takes the host services, and the automation takes
    // the session.
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    session_ = std::make_unique<host::Session>(app_, *services_, *settings_, bridge_, nullptr, &audio_);
    automation_ = std::make_unique<host::Automation>(*session_);
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    screen_ = engine::make<CountingScreen>();
    // Called by hand, before the scene runs: this is where the timer is scheduled, and without it
    // ticks would stay at 0.
    screen_->init();
    scene->addChild(screen_);
    Director::get()->runWithScene(scene);
  }
  // Takes things down in reverse order of use. The director was given a plain pointer to the
  // settings, so it is reset before they are destroyed.
  void TearDown() override {
    automation_.reset();
    session_.reset();
    services_.reset();
    Director::reset();
    settings_.reset();
  }
  // Sends one command and parses the answer. The result is null if the answer is not JSON. The
  // quit flag is dropped here, so tests that care about it call handle themselves.
  Json ask(const std::string& line) {
    bool quit = false;
    std::string answer = automation_->handle(line, quit);
    // An answer must fit on one line, as scripts read one line for each command.
    EXPECT_EQ(answer.find('\n'), std::string::npos);
    json_error_t err;
    return Json(json_loads(answer.c_str(), 0, &err));
  }
  engine::NullGraphics graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
  NoApp app_;
  // Held by pointer so that SetUp can build them once the folder and services are ready and
  // TearDown can choose the order in which they go.
  std::unique_ptr<engine::SettingsStore> settings_;
  std::unique_ptr<host::HostServices> services_;
  std::unique_ptr<host::Session> session_;
  std::unique_ptr<host::Automation> automation_;
  // Kept beside the scene's own reference, so tests can read ticks and touches without searching
  // the tree.
  engine::Ptr<CountingScreen> screen_;
};

// One second is 60 frames, and a timer of 0.1 seconds fires 10 times in it. The time comes from
// the frames run, not from a real clock, so the counts are exact.
TEST_F(AutomationTest, StepRunsWholeFramesOnTheVirtualClock) {
  Json r = ask(R"({"cmd":"step","seconds":1.0})");
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(r.get(), "time")), 1.0);
  EXPECT_EQ(session_->frames, 60);
  EXPECT_EQ(screen_->ticks, 10);
  ask(R"({"cmd":"step","seconds":0.026})");  // 1.56 frames round to 2
  // 60 frames from the first step and 2 from the second.
  EXPECT_EQ(session_->frames, 62);
  Json state = ask(R"({"cmd":"state"})");
  // Still 10: 62 frames are about 1.03 seconds, and the next tick is due at 1.1.
  EXPECT_EQ(json_integer_value(json_object_get(state.get(), "ticks")), 10);
  EXPECT_TRUE(
      json_is_true(json_object_get(state.get(), "ok")));  // the screen's fields never replace the answer's
  json_t* timers = json_object_get(state.get(), "timers");
  ASSERT_EQ(json_array_size(timers), 1u);
  EXPECT_STREQ(json_string_value(json_object_get(json_array_get(timers, 0), "name")), "count_up");
  Json screen = ask(R"({"cmd":"screen"})");
  EXPECT_STREQ(json_string_value(json_object_get(screen.get(), "screen")), "CountingScreen");
}

TEST_F(AutomationTest, StateCarriesEveryKindOfFieldAScreenReports) {
  // 0.1 seconds are 6 frames, enough for one tick, which also makes the odd field true.
  ask(R"({"cmd":"step","seconds":0.1})");
  Json state = ask(R"({"cmd":"state"})");
  json_t* s = state.get();
  EXPECT_EQ(json_integer_value(json_object_get(s, "ticks")), 1);
  // The kind of number is checked as well as its value: a count must arrive as a JSON integer, and
  // a half as a real.
  EXPECT_TRUE(json_is_integer(json_object_get(s, "ticks")));
  EXPECT_TRUE(json_is_real(json_object_get(s, "half")));
  EXPECT_DOUBLE_EQ(json_real_value(json_object_get(s, "half")), 0.5);
  EXPECT_TRUE(json_is_true(json_object_get(s, "odd")));
  json_t* size = json_object_get(s, "screen_size");
  // Sizes and points are sent as arrays, x or width first.
  EXPECT_DOUBLE_EQ(json_number_value(json_array_get(size, 0)), 1024);
  EXPECT_DOUBLE_EQ(json_number_value(json_array_get(size, 1)), 768);
  // The vertical scale is the window height over the design height of 1536, here 0.5.
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(s, "scale_y")), 768.0 / 1536);
  json_t* aim = json_object_get(s, "aim");
  ASSERT_EQ(json_array_size(aim), 2u);
  EXPECT_DOUBLE_EQ(json_number_value(json_array_get(aim, 1)), 4);
  json_t* levels = json_object_get(s, "levels");
  ASSERT_EQ(json_array_size(levels), 2u);
  EXPECT_EQ(json_integer_value(json_array_get(levels, 1)), 8);
  json_t* pairs = json_object_get(s, "pairs");
  ASSERT_EQ(json_array_size(pairs), 2u);
  EXPECT_EQ(json_integer_value(json_object_get(json_array_get(pairs, 1), "index")), 1);
  // The record at index 1 has the square 1. json_number_value reads integers and reals alike, so
  // this line does not fix which of the two is sent.
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(json_array_get(pairs, 1), "square")), 1);
  EXPECT_FALSE(json_object_get(s, "index")) << "a record's fields stay in the record";
}

// A sprite inside a moved, doubled and hidden group shows whether the list gives world values or
// just each node's own.
TEST_F(AutomationTest, NodesListWorldGeometryAndInheritedVisibility) {
  engine::Ptr<engine::Node> group = engine::Node::create();
  group->setPosition(100, 50);
  group->setScale(2);
  screen_->addChild(group, 5, 42);
  engine::Ptr<engine::Sprite> box = engine::Sprite::create("box.png");
  box->setPosition(10, 10);
  box->setRotation(30);
  group->addChild(box, 1, 7);
  engine::Ptr<engine::Label> under = engine::Label::create("under", "SketchBlock.ttf", 20);
  // Added after the group but with a lower z, so it must be listed before it: the list follows the
  // drawing order, not the order of adding.
  screen_->addChild(under, -1, 8);
  // Hides the group alone. The sprite's own flag is untouched, so it can be reported hidden only
  // through its parent.
  group->setVisible(false);

  Json r = ask(R"({"cmd":"nodes"})");
  json_t* nodes = json_object_get(r.get(), "nodes");
  ASSERT_EQ(json_array_size(nodes), 5u);  // scene, screen, label (z -1), group (z 5), sprite
  // Fetches one field of the node at an index. The pointer is borrowed from r, which stays alive
  // to the end of the test.
  auto at = [&](size_t i, const char* key) { return json_object_get(json_array_get(nodes, i), key); };
  EXPECT_STREQ(json_string_value(at(2, "text")), "under");
  EXPECT_EQ(json_integer_value(at(3, "tag")), 42);
  EXPECT_STREQ(json_string_value(at(4, "picture")), "box.png");
  EXPECT_DOUBLE_EQ(json_number_value(at(4, "x")), 120.0);  // 100 + 2 * 10
  // The group's y plus the scaled offset: 50 + 2 * 10 = 70.
  EXPECT_DOUBLE_EQ(json_number_value(at(4, "y")), 70.0);
  // A 10x20 picture at scale 2 turned 30 degrees: the world box is the rotated hull.
  EXPECT_NEAR(json_number_value(at(4, "w")), 2 * (10 * 0.8660254 + 20 * 0.5), 1e-3);
  // With cosine 0.866 and sine 0.5 the box is about 37.32 wide and 44.64 high, instead of 20 by 40
  // unturned.
  EXPECT_NEAR(json_number_value(at(4, "h")), 2 * (10 * 0.5 + 20 * 0.8660254), 1e-3);
  EXPECT_DOUBLE_EQ(json_number_value(at(4, "rotation")), 30.0);
  EXPECT_TRUE(json_is_false(at(4, "visible")));  // its parent is hidden
  EXPECT_TRUE(json_is_true(at(2, "visible")));
}

TEST_F(AutomationTest, TouchesByFingerAButtonUnderASecondFingerAndTheHostPanelTakingOne) {
  // The screen has to ask for touches; without this its log would stay empty.
  screen_->setTouchEnabled(true);
  int presses = 0;
  // The handler counts into a local variable by reference, so the button must not be pressed after
  // this test function ends.
  engine::Ptr<engine::MenuItemImage> button = engine::MenuItemImage::create("box.png", "", [&](engine::MenuItem*) { ++presses; });
  button->setPosition(900, 100);  // 10 x 20 about (900, 100)
  screen_->addChild(engine::Menu::create({button}), 3);
  // Old scripts name no finger; a second finger by id presses the button while the first aims.
  ask(R"({"cmd":"touch","phase":"began","x":300,"y":300})");
  ask(R"({"cmd":"touch","phase":"began","x":900,"y":100,"id":1})");
  ask(R"({"cmd":"touch","phase":"moved","x":310,"y":300})");
  ask(R"({"cmd":"touch","phase":"ended","x":900,"y":100,"id":1})");
  // The press counts although the first finger is still down, since each finger is followed on its
  // own.
  EXPECT_EQ(presses, 1);
  // A tap is a began and an ended in one command, here by a third finger.
  ask(R"({"cmd":"tap","x":900,"y":100,"id":2})");
  EXPECT_EQ(presses, 2);
  ask(R"({"cmd":"touch","phase":"ended","x":310,"y":300})");
  // The presses at x 900 are missing because the button took them. The touch without an id stays
  // one finger from began to ended.
  EXPECT_EQ(screen_->touches, (std::vector<std::string>{"began 300", "moved 310", "ended 310"}));
  // A began for a finger still down ends its old touch where it was, then begins anew.
  ask(R"({"cmd":"touch","phase":"began","x":400,"y":300,"id":5})");
  ask(R"({"cmd":"touch","phase":"began","x":500,"y":300,"id":5})");
  ask(R"({"cmd":"touch","phase":"ended","x":500,"y":300,"id":5})");
  // Skips the three entries checked above. The old touch ends at 400, where it last was, and not
  // at 500, where the new one begins.
  EXPECT_EQ(std::vector<std::string>(screen_->touches.begin() + 3, screen_->touches.end()),
            (std::vector<std::string>{"began 400", "ended 400", "began 500", "ended 500"}));
  // A shown host panel answers one finger; a second one reaches neither it nor the game.
  bridge_.setHost(services_.get());
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  ASSERT_EQ(services_->panel(), host::HostServices::Panel::Leaderboard);
  ask(R"({"cmd":"touch","phase":"began","x":300,"y":300,"id":1})");
  ask(R"({"cmd":"touch","phase":"began","x":310,"y":300,"id":2})");
  ask(R"({"cmd":"touch","phase":"ended","x":310,"y":300,"id":2})");
  // The second finger's release must not close the panel, because the first finger is the one it
  // answers.
  EXPECT_EQ(services_->panel(), host::HostServices::Panel::Leaderboard);
  ask(R"({"cmd":"touch","phase":"ended","x":300,"y":300,"id":1})");
  EXPECT_EQ(services_->panel(), host::HostServices::Panel::None);  // a tap anywhere closes it
  // Three entries from the first part and four from finger 5. The touches on the panel added none,
  // so they did not fall through to the screen.
  EXPECT_EQ(screen_->touches.size(), 7u);
  EXPECT_FALSE(session_->touches.down());
  // A negative, a fractional and a textual id are each refused before a touch begins, as the check
  // after the loop confirms.
  for (const char* bad : {R"({"cmd":"touch","phase":"began","x":1,"y":1,"id":-1})",
                          R"({"cmd":"touch","phase":"began","x":1,"y":1,"id":1.5})",
                          R"({"cmd":"tap","x":1,"y":1,"id":"two"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(json_is_false(json_object_get(ask(bad).get(), "ok")));
  }
  EXPECT_FALSE(session_->touches.down());
}

// The touch area can be larger than the picture. A button of 10 by 20 at (500, 400) is grown about
// its centre to the minimum of 48 in both directions.
TEST_F(AutomationTest, NodesGiveEachButtonItsTouchArea) {
  engine::Ptr<engine::MenuItemImage> button = engine::MenuItemImage::create("box.png", "", nullptr);
  button->setPosition(500, 400);
  screen_->addChild(engine::Menu::create({button}), 3, 9);
  // Set after the button was made, yet it still shapes the area, so the area is worked out when it
  // is asked for.
  Director::get()->setMinimumTouchSize(48);
  Json r = ask(R"({"cmd":"nodes"})");
  json_t* nodes = json_object_get(r.get(), "nodes");
  json_t* area = nullptr;
  size_t i;
  json_t* n;
  // Keeps the last button found, which is enough because the scene has just one.
  json_array_foreach(nodes, i, n) {
    if (std::string(json_string_value(json_object_get(n, "kind"))) == "button") area = json_object_get(n, "touch");
  }
  // Also fails when no button was found, since json_is_object is false for null, and it stops the
  // test before the numbers are read.
  ASSERT_TRUE(json_is_object(area));
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(area, "x")), 476.0);  // 10 wide grown to 48
  // Half of 48 is 24, so the lower left corner is at 500 - 24 = 476 and 400 - 24 = 376.
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(area, "y")), 376.0);
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(area, "w")), 48.0);
  EXPECT_DOUBLE_EQ(json_number_value(json_object_get(area, "h")), 48.0);
}

// A host panel's buttons are listed under "overlay", apart from the game's own nodes, but they
// carry a touch area in the same way.
TEST_F(AutomationTest, NodesGiveAHostPanelsButtonsTheirTouchAreas) {
  bridge_.setHost(services_.get());
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  Director::get()->setMinimumTouchSize(400);  // far more than the board's Close is high
  // Must stay in a variable: the button found below is borrowed from this answer and is read after
  // the loop.
  Json r = ask(R"({"cmd":"nodes"})");
  json_t* close = nullptr;
  size_t i;
  json_t* n;
  json_array_foreach(json_object_get(r.get(), "overlay"), i, n) {
    if (std::string(json_string_value(json_object_get(n, "kind"))) == "button") close = n;
  }
  ASSERT_TRUE(close) << "the leaderboard's Close";
  json_t* area = json_object_get(close, "touch");
  ASSERT_TRUE(json_is_object(area));
  EXPECT_GE(json_number_value(json_object_get(area, "h")), 400.0);
  // The reported area must exceed the button's own height, so the drawn size cannot simply have
  // been copied.
  EXPECT_GT(json_number_value(json_object_get(area, "h")), json_number_value(json_object_get(close, "h")));
}

TEST_F(AutomationTest, SettingsBackgroundAndAudioCommands) {
  // The temporary answer lives until the end of the full expression, so reading a field of it in
  // place is sound. A negative value is accepted, as the setting may be any 32-bit integer.
  EXPECT_TRUE(json_is_true(json_object_get(ask(R"({"cmd":"set","key":"coins","value":-7})").get(), "ok")));
  EXPECT_EQ(settings_->getInt("coins"), -7);
  Json all = ask(R"({"cmd":"settings"})");
  EXPECT_EQ(json_integer_value(json_object_get(json_object_get(all.get(), "settings"), "coins")), -7);
  ask(R"({"cmd":"background"})");
  ask(R"({"cmd":"foreground"})");
  EXPECT_EQ(app_.background, 1);
  EXPECT_EQ(app_.foreground, 1);
  // Played straight on the recorder, so the command's answer should hold exactly this one call.
  audio_.playMusic("main.mp3", true);
  Json calls = ask(R"({"cmd":"audio"})");
  json_t* list = json_object_get(calls.get(), "calls");
  ASSERT_EQ(json_array_size(list), 1u);
  EXPECT_STREQ(json_string_value(json_object_get(json_array_get(list, 0), "file")), "main.mp3");
  // The first audio command handed over the recorded calls and emptied the list, so a script sees
  // each call once.
  EXPECT_EQ(json_array_size(json_object_get(ask(R"({"cmd":"audio"})").get(), "calls")), 0u);
  bool quit = false;
  // Goes to handle directly, because ask hides the quit flag.
  automation_->handle(R"({"cmd":"quit"})", quit);
  EXPECT_TRUE(quit);
}

// What scripts and the web driver read: the exact error of each bad command.
TEST_F(AutomationTest, EachBadCommandGetsItsOwnError) {
  // Longer than the 256 bytes a key may have, so this command fails on its length and not on its
  // form.
  const std::string long_key(300, 'k');
  // The lines and errors are std::string rather than plain pointers because some are put together
  // at run time from the long key or the folder's path.
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"", "an empty line is not a command"},
      {" \t", "an empty line is not a command"},
      {"[1]", "a command must be a JSON object"},
      {R"({"step":1})", "missing \"cmd\""},
      {R"({"cmd":5})", "missing \"cmd\""},
      {R"({"cmd":"jump"})", "unknown command \"jump\""},
      {R"({"cmd":"Step","seconds":1})", "unknown command \"Step\""},
      {R"({"cmd":"step"})", "step needs \"seconds\": a number from 0 to 3600"},
      {R"({"cmd":"step","seconds":3601})", "step needs \"seconds\": a number from 0 to 3600"},
      {R"({"cmd":"step","seconds":-0.5})", "step needs \"seconds\": a number from 0 to 3600"},
      {R"({"cmd":"touch","phase":"began","x":1})", "touch needs numbers \"x\" and \"y\""},
      {R"({"cmd":"tap","x":"1","y":1})", "tap needs numbers \"x\" and \"y\""},
      {R"({"cmd":"touch","phase":"began","x":1,"y":1,"id":1001})",
       "touch needs \"id\" (when given) to be a whole number from 0 to 1000"},
      {R"({"cmd":"tap","x":1,"y":1,"id":0.5})", "tap needs \"id\" (when given) to be a whole number from 0 to 1000"},
      {R"({"cmd":"touch","phase":"lifted","x":1,"y":1})", "touch needs \"phase\": began, moved or ended"},
      {R"({"cmd":"key","name":"Space"})",
       "key needs \"name\" (such as Escape, Space, Return, R) and \"phase\": down or up"},
      {R"({"cmd":"key","phase":"down"})",
       "key needs \"name\" (such as Escape, Space, Return, R) and \"phase\": down or up"},
      {R"({"cmd":"text","text":7})", "text needs \"text\": the UTF-8 typed"},
      {R"({"cmd":"pad"})", "pad needs \"event\" (added or removed), \"button\" or \"axis\""},
      {R"({"cmd":"pad","button":"z","phase":"down"})",
       "pad \"button\" needs a, b, x, y, start, back, dpup, dpdown, dpleft or dpright and \"phase\": down or up"},
      {R"({"cmd":"pad","button":"a","phase":"held"})",
       "pad \"button\" needs a, b, x, y, start, back, dpup, dpdown, dpleft or dpright and \"phase\": down or up"},
      {R"({"cmd":"pad","axis":"leftx","value":1.5})",
       "pad \"axis\" needs leftx, lefty or righttrigger and a \"value\" from -1 to 1"},
      {R"({"cmd":"pad","axis":"rightx","value":0})",
       "pad \"axis\" needs leftx, lefty or righttrigger and a \"value\" from -1 to 1"},
      {R"({"cmd":"set","key":"","value":1})", "set needs a non-empty \"key\" and a 32-bit integer \"value\""},
      {R"({"cmd":"set","key":"coins","value":1.5})", "set needs a non-empty \"key\" and a 32-bit integer \"value\""},
      {R"({"cmd":"set","key":"coins","value":2147483648})",
       "set needs a non-empty \"key\" and a 32-bit integer \"value\""},
      {R"({"cmd":"set","key":")" + long_key + R"(","value":1})",
       "set refused: a key of 300 bytes is longer than the 256 a settings key may have"},
      {R"({"cmd":"reply"})", "reply needs \"message\""},
      {R"({"cmd":"screenshot","path":""})", "screenshot needs a \"path\""},
      {R"({"cmd":"screenshot","path":")" + dir_ + R"(/no/such/folder/shot.png"})",
       "cannot write a screenshot to " + dir_ + "/no/such/folder/shot.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Json r = ask(c.line);
    ASSERT_TRUE(r) << "the answer is JSON";
    // Exactly "ok" and "error": a refusal carries no field that a script could take for a result.
    EXPECT_EQ(json_object_size(r.get()), 2u);
    EXPECT_TRUE(json_is_false(json_object_get(r.get(), "ok")));
    const char* error = json_string_value(json_object_get(r.get(), "error"));
    // The substitute text turns a missing error into an ordinary mismatch instead of a null
    // pointer compared with a string.
    EXPECT_EQ(error ? error : "(none)", c.error);
  }
  // Input cut off in the middle. Only the start of the error is compared, since the rest describes
  // what the parser met.
  Json bad = ask("{\"cmd\":");
  const char* error = json_string_value(json_object_get(bad.get(), "error"));
  EXPECT_EQ(std::string(error ? error : "").rfind("not valid JSON: ", 0), 0u) << (error ? error : "");
  // The steps of 3601 and -0.5 seconds were refused whole and not cut down to the allowed range.
  EXPECT_EQ(session_->frames, 0) << "no bad step ran a frame";
  EXPECT_FALSE(session_->touches.down());
}

// Every command answers with the fields scripts read, and no others.
TEST_F(AutomationTest, EachCommandAnswersItsOwnFields) {
  // The commands share one session, so their order matters: finger 3 begins, moves and ends, and
  // the pad is added before its button and axis are used and removed after them.
  const struct {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {R"({"cmd":"step","seconds":0})", {"ok", "time"}},
      {R"({"cmd":"touch","phase":"began","x":5,"y":5,"id":3})", {"ok"}},
      {R"({"cmd":"touch","phase":"moved","x":6,"y":5,"id":3})", {"ok"}},
      {R"({"cmd":"touch","phase":"ended","x":6,"y":5,"id":3})", {"ok"}},
      {R"({"cmd":"tap","x":5,"y":5})", {"ok"}},
      {R"({"cmd":"key","name":"Escape","phase":"down"})", {"ok", "did"}},
      {R"({"cmd":"key","name":"Escape","phase":"up"})", {"ok", "did"}},
      {R"({"cmd":"text","text":"a"})", {"ok", "typed"}},
      {R"({"cmd":"pad","event":"added"})", {"ok", "did", "shown", "aiming", "cross", "firing", "focus"}},
      {R"({"cmd":"pad","button":"a","phase":"down"})", {"ok", "did", "shown", "aiming", "cross", "firing", "focus"}},
      {R"({"cmd":"pad","axis":"lefty","value":-1})", {"ok", "did", "shown", "aiming", "cross", "firing", "focus"}},
      {R"({"cmd":"pad","event":"removed"})", {"ok", "did", "shown", "aiming", "cross", "firing", "focus"}},
      {R"({"cmd":"screen"})", {"ok", "screen", "transitioning"}},
      {R"({"cmd":"nodes"})", {"ok", "nodes", "overlay"}},
      {R"({"cmd":"settings"})", {"ok", "settings"}},
      {R"({"cmd":"set","key":"coins","value":3})", {"ok"}},
      {R"({"cmd":"bridge"})", {"ok", "sent", "opened", "clipboard", "notice"}},
      {R"({"cmd":"reply","message":{"x":1}})", {"ok"}},
      {R"({"cmd":"audio"})", {"ok", "calls"}},
      {R"({"cmd":"background"})", {"ok"}},
      {R"({"cmd":"foreground"})", {"ok"}},
      {R"({"cmd":"blur"})", {"ok"}},
      {R"({"cmd":"watch"})", {"ok", "watching"}},
      {R"({"cmd":"quit"})", {"ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Json r = ask(c.line);
    ASSERT_TRUE(r);
    EXPECT_TRUE(json_is_true(json_object_get(r.get(), "ok")));
    std::vector<std::string> fields;
    const char* key;
    json_t* value;
    json_object_foreach(r.get(), key, value) fields.push_back(key);
    std::vector<std::string> expected = c.fields;
    // Both lists are sorted because the order of fields does not matter. Comparing them whole
    // catches an extra field as well as a missing one.
    std::sort(fields.begin(), fields.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fields, expected);
  }
  // Checked apart from the table because its fields depend on the running screen, so there is no
  // fixed list to compare.
  Json state = ask(R"({"cmd":"state"})");
  EXPECT_TRUE(json_is_true(json_object_get(state.get(), "ok")));
  EXPECT_TRUE(json_is_array(json_object_get(state.get(), "timers")));
  EXPECT_TRUE(json_object_get(state.get(), "ticks")) << "the screen's own fields";
  // A fresh flag passed to an ordinary command must stay false, even though the table above ended
  // with a quit.
  bool quit = false;
  automation_->handle(R"({"cmd":"screen"})", quit);
  EXPECT_FALSE(quit) << "only quit ends the run";
}

}  // namespace

// A paste reaches only an open recovery code box: with none open it is answered as not taken,
// and the game's settings are left alone; without its text it is refused.
TEST_F(AutomationTest, APasteIsTakenOnlyByAnOpenCodeBox) {
  // A paste without text is an error, while one that finds no open box succeeds with "pasted"
  // false. Scripts can thus tell a bad command from one that had no effect.
  Json missing = ask(R"({"cmd":"paste"})");
  EXPECT_FALSE(json_is_true(json_object_get(missing.get(), "ok")));
  EXPECT_STREQ(json_string_value(json_object_get(missing.get(), "error")),
               "paste needs \"text\": the UTF-8 pasted");
  Json settingsBefore = ask(R"({"cmd":"settings"})");
  // Inside the raw string the \n is a JSON escape, so the command is still one line while the
  // pasted text has two.
  Json pasted = ask(R"({"cmd":"paste","text":"1. abide\n2. able"})");
  EXPECT_TRUE(json_is_true(json_object_get(pasted.get(), "ok")));
  EXPECT_TRUE(json_is_false(json_object_get(pasted.get(), "pasted")));
  // json_equal compares the whole objects, and it is false if either is null, so an answer without
  // settings would fail here too.
  EXPECT_TRUE(json_equal(json_object_get(ask(R"({"cmd":"settings"})").get(), "settings"),
                         json_object_get(settingsBefore.get(), "settings")));
}
