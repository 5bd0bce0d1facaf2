// Ctrl+V and Cmd+V in the recovery code box read SDL's clipboard through the desktop platform:
// the saved file's text pastes as its code, the letter V held with them is no text, and a
// clipboard empty or too large is told, the box left as it was.
#include <gtest/gtest.h>

#include <functional>

#include "../common/fake_scores_platform.h"
#include "../common/temp_folder.h"
#include "desktop_platform.h"
#include "engine/render/null_graphics.h"
#include "host_services.h"
#include "input.h"
#include "recovery_code.h"
#include "scores_client.h"
#include "sdl_input.h"
#include "session.h"

namespace {

// Searches the whole overlay tree, depth first, for a label whose string contains `part`. A part
// of the label's text is enough, visibility is not checked, and with no overlay up the answer is
// false.
bool showsText(const std::string& part) {
  bool seen = false;
  // A std::function rather than auto, because the lambda calls itself by name for the children.
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* l = dynamic_cast<engine::Label*>(n))
      seen = seen || l->getString().find(part) != std::string::npos;
    for (const auto& c : n->getChildren()) walk(c.get());
  };
  if (engine::Director::get()->getOverlay()) walk(engine::Director::get()->getOverlay());
  return seen;
}

class ClipboardPasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();  // SDL's dummy driver in these tests
    graphics_.addFont("SketchBlock.ttf");
    engine::Services s;
    s.graphics = &graphics_;
    s.audio = &audio_;
    s.bridge = &bridge_;
    engine::Director::get()->setServices(s);
    engine::Director::get()->setWinSize({1024, 768});
    host::HostServices::Setup setup;
    setup.leaderboardPath = folder_.path() + "/board.txt";
    // Joins the code box to the real desktop clipboard call, so the tests cover the path from
    // SDL's clipboard to the box; only the network is a fake.
    setup.readClipboard = [this](size_t most, host::Platform::TextDone done) {
      return desktop_.readClipboard(most, done);
    };
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    bridge_.setHost(services_.get());
    scores_ =
        std::make_unique<host::ScoresClient>("http://127.0.0.1:9/", folder_.path() + "/s.scores", network_);
    services_->setScores(scores_.get());
    touches_ = std::make_unique<host::TouchRouter>(*services_);
    input_ = std::make_unique<host::Input>(*services_, *touches_, nullptr);
    // Goes through the panels as a player would, so each test starts with the code box open and
    // taking text.
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    press("Recovery code");
    press("Enter a code");
    ASSERT_TRUE(services_->typing());
  }
  // Takes things down in reverse order of use: the input goes before the router and services it
  // refers to, and the services drop their scores pointer before the client is freed.
  void TearDown() override {
    SDL_SetModState(KMOD_NONE);
    input_.reset();
    touches_.reset();
    services_->setScores(nullptr);
    scores_.reset();
    services_.reset();
    engine::Director::reset();
    SDL_Quit();
  }
  void press(const std::string& text) {
    for (host::OverlayButton* b : services_->panelButtons())
      if (b->text() == text) {
        // Holds a reference during the call, since activating a button may replace the panel that
        // owns it; returning right after keeps the loop off a list that may have changed.
        engine::Ptr<engine::MenuItem> keep(b);
        b->activate();
        return;
      }
    ADD_FAILURE() << "no button " << text;
  }
  // Ctrl+V (or Cmd+V) as SDL delivers it: the key, then the letter as text while the key is held.
  void pasteKeys(SDL_Keymod mod) {
    // The modifier is set both in SDL's global state and in the event, and stays held until the
    // text event has gone through, as on a real keyboard.
    SDL_SetModState(mod);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_v;
    e.key.keysym.mod = Uint16(mod);
    EXPECT_TRUE(desktop::dispatchInput(e, *input_, pads_));
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "v");
    desktop::dispatchInput(t, *input_, pads_);
    SDL_SetModState(KMOD_NONE);
  }

  TempFolder folder_{"kobi-clipboard-paste"};
  engine::NullGraphics graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
  FakeScoresPlatform network_;
  desktop::DesktopPlatform desktop_;
  desktop::Gamepads pads_;
  std::unique_ptr<host::ScoresClient> scores_;
  std::unique_ptr<host::HostServices> services_;
  std::unique_ptr<host::TouchRouter> touches_;
  std::unique_ptr<host::Input> input_;
};

TEST_F(ClipboardPasteTest, CtrlOrCmdVPastesTheSavedFileFromSdlsClipboard) {
  const auto words = host::RecoveryCode::words(std::string(64, 'c'));
  // Title, prose and numbered lines surround the words, so the paste has to pick the code out of
  // them.
  std::string saved = "Kobi recovery code for Ada\n\nWhoever has these words can play as you.\n\n";
  for (size_t i = 0; i < words.size(); ++i) saved += std::to_string(i + 1) + ". " + words[i] + "\n";
  for (SDL_Keymod mod : {KMOD_LCTRL, KMOD_RGUI}) {
    SCOPED_TRACE(mod);
    // Reopening the box gives each shortcut an empty one, with nothing left from the round before.
    press("Cancel");
    press("Enter a code");
    ASSERT_EQ(SDL_SetClipboardText(saved.c_str()), 0) << SDL_GetError();
    pasteKeys(mod);
    EXPECT_TRUE(showsText("The code is in the box: press Restore"));
    // Drops earlier requests, so the count of one below belongs to this restore alone.
    network_.requests.clear();
    services_->saveTyped();
    ASSERT_EQ(network_.requests.size(), 1u) << "the pasted words read as the code, no V among them";
    std::string key(64, 'c');  // the fake's key of a seed is the seed reversed
    EXPECT_EQ(network_.requests[0].url, "http://127.0.0.1:9/v1/players/" + key + "/progress");
    network_.answer(0);
  }
}

TEST_F(ClipboardPasteTest, AnEmptyOrOversizedClipboardIsToldAndTheBoxKept) {
  const struct {
    std::string clipboard;
    const char* says;
  } cases[] = {
      {"", "The clipboard is empty"},
      {std::string(host::RecoveryCode::kTextMax + 1, 'a'),
       "The clipboard holds too much to be a recovery code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    press("Cancel");
    press("Enter a code");
    services_->typeText("able acid");
    ASSERT_EQ(SDL_SetClipboardText(c.clipboard.c_str()), 0) << SDL_GetError();
    pasteKeys(KMOD_LCTRL);
    EXPECT_TRUE(showsText(c.says));
    // The box draws a trailing underscore after the text, so a stray letter would show "able
    // acidv_" and this would not match.
    EXPECT_TRUE(showsText("able acid_")) << "the words typed stay, and no V joins them";
  }
}

}  // namespace
