// The window's events as the game takes them: the mouse and fingers through the letterbox on a
// window whose size differs from its output's (a HiDPI desktop), the window going away and
// coming back, the focus lost, and the ways to quit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../common/fake_scores_platform.h"
#include "../common/temp_folder.h"
#include "screens/Screen.h"
#include "engine/render/null_graphics.h"
#include "host_services.h"
#include "scores_client.h"
#include "session.h"
#include "window_events.h"

namespace {

using engine::Size;
using engine::Vec2;

// The application's hooks, counted.
struct CountingApp : engine::Application {
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { ++background; }
  void applicationWillEnterForeground() override { ++foreground; }
  void applicationLostFocus() override { ++lostFocus; }
  int background = 0, foreground = 0, lostFocus = 0;
};

// A screen that keeps every touch it is given, in game points.
struct TouchLog : engine::Layer {
  struct Entry {
    char phase;
    Vec2 at;
  };
  void onTouchBegan(const engine::Touch& t) override { log.push_back({'b', t.location}); }
  void onTouchMoved(const engine::Touch& t) override { log.push_back({'m', t.location}); }
  void onTouchEnded(const engine::Touch& t) override { log.push_back({'e', t.location}); }
  std::vector<Entry> log;
};

class WindowEventsTest : public ::testing::Test {
 protected:
  static constexpr float kGameW = 1024, kGameH = 768;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();  // SDL's dummy driver in these tests
    engine::Services s;
    s.graphics = &graphics_;
    s.audio = &audio_;
    s.bridge = &bridge_;
    engine::Director::get()->setServices(s);
    engine::Director::get()->setWinSize({kGameW, kGameH});
    settings_ = std::make_unique<engine::SettingsStore>(folder_.path() + "/settings.txt");
    host::HostServices::Setup setup;
    setup.leaderboardPath = folder_.path() + "/board.txt";
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    session_ = std::make_unique<host::Session>(app_, *services_, *settings_, bridge_, nullptr, &audio_);
    events_ = std::make_unique<desktop::WindowEvents>(*session_, pads_);
    screen_ = engine::make<TouchLog>();
    ASSERT_TRUE(screen_->init());
    screen_->setTouchEnabled(true);
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(screen_);
    engine::Director::get()->runWithScene(scene);
    engine::Director::get()->mainLoop(1.0f / 60);
  }
  void TearDown() override {
    events_.reset();
    session_.reset();
    services_.reset();
    screen_ = nullptr;
    engine::Director::reset();
    settings_.reset();
    SDL_Quit();
  }
  /// A window of `window` units drawing `output` pixels, the game letterboxed into the output.
  void geometry(Size window, Size output) {
    events_->setGeometry(window, output, host::Letterbox::fit(Size(kGameW, kGameH), output));
  }
  bool mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return events_->handle(e);
  }
  bool fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return events_->handle(e);
  }
  bool window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return events_->handle(e);
  }
  bool key(SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return events_->handle(e);
  }
  const std::vector<TouchLog::Entry>& log() const { return screen_->log; }

  TempFolder folder_{"kobi-window-events"};
  engine::NullGraphics graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
  CountingApp app_;
  desktop::Gamepads pads_;
  std::unique_ptr<engine::SettingsStore> settings_;
  std::unique_ptr<host::HostServices> services_;
  std::unique_ptr<host::Session> session_;
  std::unique_ptr<desktop::WindowEvents> events_;
  engine::Ptr<TouchLog> screen_;
};

TEST(WindowToOutput, ScalesByTheRealRatio) {
  const struct {
    Vec2 in;
    Size window, output;
    bool normalised;
    Vec2 out;
  } cases[] = {
      {{100, 50}, {1024, 768}, {1024, 768}, false, {100, 50}},    // no scale
      {{100, 50}, {1024, 768}, {2048, 1536}, false, {200, 100}},  // desktop scale 2
      {{300, 200}, {800, 600}, {1200, 900}, false, {450, 300}},   // scale 1.5
      {{30, 40}, {600, 300}, {1200, 900}, false, {60, 120}},      // the two axes apart
      {{0.25f, 0.5f}, {512, 384}, {1024, 768}, true, {256, 384}}, // fingers: 0..1 of the output
      {{7, 9}, {0, 0}, {1024, 768}, false, {7, 9}},               // a window of no size yet
  };
  for (const auto& c : cases) {
    const Vec2 got = desktop::windowToOutput(c.in, c.window, c.output, c.normalised);
    EXPECT_FLOAT_EQ(got.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_FLOAT_EQ(got.y, c.out.y) << c.in.x << "," << c.in.y;
  }
}

// A HiDPI window (units half its pixels) of another shape than the game: the picture is 960x720
// pixels at x 160 of a 1280x720 output, so the game's scale is 960/1024.
TEST_F(WindowEventsTest, ClicksOnAHiDpiLetterboxedWindowLandWhereThePictureShowsThem) {
  geometry(Size(640, 360), Size(1280, 720));
  const float scale = 960.0f / 1024.0f;
  // Window (320, 180) is output (640, 360): the picture's centre.
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, 320, 180));
  // A drag onto the left bar stays at the picture's edge.
  mouse(SDL_MOUSEMOTION, 10, 90);
  mouse(SDL_MOUSEBUTTONUP, 10, 90);
  ASSERT_EQ(log().size(), 3u);
  EXPECT_EQ(log()[0].phase, 'b');
  EXPECT_NEAR(log()[0].at.x, 512, 1);
  EXPECT_NEAR(log()[0].at.y, 384, 1);
  EXPECT_EQ(log()[1].phase, 'm');
  EXPECT_NEAR(log()[1].at.x, 0, 1);
  EXPECT_NEAR(log()[1].at.y, kGameH - 180 / scale, 1);  // output y 180, from the top
  EXPECT_EQ(log()[2].phase, 'e');

  // On the bar a press does nothing, nor do the motion and release that follow it.
  mouse(SDL_MOUSEBUTTONDOWN, 40, 180);
  mouse(SDL_MOUSEMOTION, 320, 180);
  mouse(SDL_MOUSEBUTTONUP, 320, 180);
  EXPECT_EQ(log().size(), 3u);

  // A finger at 3/4 across and 1/4 down of the window: output (960, 180).
  fingerEvent(SDL_FINGERDOWN, 7, 0.75f, 0.25f);
  fingerEvent(SDL_FINGERUP, 7, 0.75f, 0.25f);
  ASSERT_EQ(log().size(), 5u);
  EXPECT_NEAR(log()[3].at.x, (960 - 160) / scale, 1);
  EXPECT_NEAR(log()[3].at.y, kGameH - 180 / scale, 1);
}

TEST_F(WindowEventsTest, OnlyTheLeftButtonOfARealMousePresses) {
  geometry(Size(1024, 768), Size(1024, 768));
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_MIDDLE);
  // SDL's mouse copies of touches: the finger events are the real ones.
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  EXPECT_TRUE(log().empty());
  mouse(SDL_MOUSEMOTION, 200, 200);  // no button held: no drag
  EXPECT_TRUE(log().empty());
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT);  // the left is still held
  mouse(SDL_MOUSEBUTTONUP, 100, 100);
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0].phase, 'b');
  EXPECT_EQ(log()[1].phase, 'e');
  EXPECT_FLOAT_EQ(log()[0].at.x, 100);
  EXPECT_FLOAT_EQ(log()[0].at.y, 668);
}

TEST_F(WindowEventsTest, AFingerThatNeverCameDownIsNotFollowed) {
  geometry(Size(1024, 768), Size(1024, 768));
  fingerEvent(SDL_FINGERMOTION, 3, 0.5f, 0.5f);
  fingerEvent(SDL_FINGERUP, 3, 0.5f, 0.5f);
  EXPECT_TRUE(log().empty());
  fingerEvent(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
  fingerEvent(SDL_FINGERMOTION, 5, 0.1f, 0.1f);  // another finger, not down on the picture
  fingerEvent(SDL_FINGERMOTION, 4, 0.25f, 0.5f);
  fingerEvent(SDL_FINGERUP, 4, 0.25f, 0.5f);
  ASSERT_EQ(log().size(), 3u);
  EXPECT_FLOAT_EQ(log()[1].at.x, 256);
  EXPECT_EQ(log()[2].phase, 'e');
}

TEST_F(WindowEventsTest, TheWindowGoingAwayAndComingBack) {
  struct Step {
    Uint8 event;
    int background, foreground, lostFocus;
    bool away;
  };
  // Minimised, hidden (another desktop) and back, each hook once however many events come.
  const Step steps[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 1, false},  // another window in front: the run pauses
      {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, 1, false},
      {SDL_WINDOWEVENT_MINIMIZED, 1, 0, 2, true},
      {SDL_WINDOWEVENT_HIDDEN, 1, 0, 3, true},
      {SDL_WINDOWEVENT_RESTORED, 1, 1, 3, false},
      {SDL_WINDOWEVENT_SHOWN, 1, 1, 3, false},
      {SDL_WINDOWEVENT_HIDDEN, 2, 1, 4, true},
      {SDL_WINDOWEVENT_SHOWN, 2, 2, 4, false},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(window(s.event));
    EXPECT_EQ(app_.background, s.background) << int(s.event);
    EXPECT_EQ(app_.foreground, s.foreground) << int(s.event);
    EXPECT_EQ(app_.lostFocus, s.lostFocus) << int(s.event);
    EXPECT_EQ(events_->away(), s.away) << int(s.event);
  }
}

TEST_F(WindowEventsTest, CtrlQAndClosingTheWindowEndTheGame) {
  EXPECT_TRUE(key(SDLK_q, KMOD_NONE));
  EXPECT_TRUE(key(SDLK_w, KMOD_LCTRL));
  EXPECT_FALSE(key(SDLK_q, KMOD_LCTRL));
  EXPECT_FALSE(key(SDLK_q, KMOD_RCTRL | KMOD_NUM));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(events_->handle(quit));
}

// A run's screen as far as the host can tell.
struct RunScreen : Screen {
  bool is_run() const override { return true; }
};

TEST_F(WindowEventsTest, TheScreenSaverIsHeldOffOnlyWhileARunIsPlayed) {
  events_->afterFrame();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "held off on a screen that is not a run";
  engine::Ptr<RunScreen> run = engine::make<RunScreen>();
  ASSERT_TRUE(run->init());
  engine::Ptr<engine::Scene> scene = engine::Scene::create();
  scene->addChild(run);
  engine::Director::get()->replaceScene(scene, 0, engine::Color3B::white());
  for (int i = 0; i < 3; ++i) engine::Director::get()->mainLoop(1.0f / 60);
  ASSERT_EQ(engine::Director::get()->getRunningScreen(), run.get());
  events_->afterFrame();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "a run is played";
  engine::Director::get()->pause();  // the pause panel has slid in
  events_->afterFrame();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "a paused run";
  engine::Director::get()->resume();
  events_->afterFrame();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

TEST_F(WindowEventsTest, SdlTextGoesToTheNameBoxWhileItIsOpenAndOnlyThen) {
  graphics_.addFont("SketchBlock.ttf");
  FakeScoresPlatform platform;
  host::ScoresClient scores("http://127.0.0.1:9/", folder_.path() + "/s.scores", platform);
  services_->setScores(&scores);
  bridge_.setHost(services_.get());
  auto text = [&](const char* typed) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, typed, sizeof e.text.text);
    return events_->handle(e);
  };
  auto press = [&](SDL_Keycode sym, Uint8 repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    events_->handle(e);
  };
  events_->afterFrame();
  EXPECT_FALSE(SDL_IsTextInputActive()) << "no text events while nothing takes them";
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  for (host::OverlayButton* b : services_->panelButtons())
    if (b->text() == "Change name") {
      engine::Ptr<engine::MenuItem> keep(b);
      b->activate();
      break;
    }
  ASSERT_TRUE(services_->typing());
  events_->afterFrame();
  EXPECT_TRUE(SDL_IsTextInputActive());
  for (int i = 0; i < 30; ++i) press(SDLK_BACKSPACE, i == 0 ? 0 : 1);  // held: the repeats delete too
  EXPECT_EQ(services_->typed(), "");
  EXPECT_TRUE(text("Ana"));
  press(SDLK_BACKSPACE, 0);
  EXPECT_TRUE(text("n"));
  EXPECT_EQ(services_->typed(), "Ann");
  press(SDLK_RETURN, 0);
  EXPECT_EQ(scores.name(), "Ann");
  events_->afterFrame();
  EXPECT_FALSE(SDL_IsTextInputActive()) << "stopped once the box closed";
  EXPECT_TRUE(text("x"));  // handled, and taken by nothing
  EXPECT_EQ(scores.name(), "Ann");
  bridge_.setHost(nullptr);
  services_->setScores(nullptr);
}

// A save-me prompt as the host sees it: one button that pays to continue.
struct PromptScreen : Screen {
  bool init() override {
    if (!Screen::init()) return false;
    engine::Ptr<engine::Menu> menu = engine::Menu::create({});
    menu->setPosition(0, 0);
    addChild(menu, 1);
    auto pay = engine::MenuItemImage::create("save.png", "save.png", [this](engine::MenuItem*) { ++paid; });
    pay->setPosition(512, 384);
    menu->addItem(pay);
    set_role(pay.get(), ButtonRole::Continue);
    return true;
  }
  int paid = 0;
};

TEST_F(WindowEventsTest, AfterAltTabAltIsNotHeldAndEnterPaysOnTheSaveMePrompt) {
  graphics_.addPicture("save.png", 120, 60);
  engine::Ptr<PromptScreen> prompt = engine::make<PromptScreen>();
  ASSERT_TRUE(prompt->init());
  engine::Ptr<engine::Scene> scene = engine::Scene::create();
  scene->addChild(prompt);
  engine::Director::get()->replaceScene(scene, 0, engine::Color3B::white());
  for (int i = 0; i < 3; ++i) engine::Director::get()->mainLoop(1.0f / 60);
  ASSERT_EQ(engine::Director::get()->getRunningScreen(), prompt.get());
  auto keyUp = [&](SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = sym;
    return events_->handle(e);
  };
  // Alt held in the window: Enter is Alt+Enter (full screen), not the prompt's button.
  key(SDLK_LALT, KMOD_LALT);
  key(SDLK_RETURN, KMOD_LALT);
  keyUp(SDLK_RETURN);
  EXPECT_EQ(prompt->paid, 0);
  keyUp(SDLK_LALT);
  // Alt-Tab: Alt goes down in this window and comes up in the one Tab switched to.
  key(SDLK_LALT, KMOD_LALT);
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  key(SDLK_RETURN, KMOD_NONE);
  EXPECT_EQ(prompt->paid, 1) << "Enter after Alt-Tab did not pay";
}

}  // namespace
