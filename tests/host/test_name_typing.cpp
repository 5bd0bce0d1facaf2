// Typing the player's name on a keyboard: text reaches the open name box and nothing else,
// Backspace, Enter and Escape do what the box's Delete, Save and Cancel do, and the game's keys
// rest while the box is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/fake_scores_platform.h"
#include "../common/input_fixture.h"
#include "../common/temp_folder.h"
#include "scores_client.h"

namespace {

using host::Key;

class NameTypingTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    graphics_.addPicture("sound.png", 40, 40);
    screen_ = engine::make<SoundScreen>();
    ASSERT_TRUE(screen_->init());
    runScreen(screen_);
    scores_ = std::make_unique<host::ScoresClient>("http://127.0.0.1:9/", folder_.path() + "/s.scores", platform_);
    services_->setScores(scores_.get());
    name_ = scores_->name();
    bridge_.setHost(services_.get());
  }
  void TearDown() override {
    bridge_.setHost(nullptr);
    services_->setScores(nullptr);
    scores_.reset();
    screen_ = nullptr;
    InputFixture::TearDown();
  }
  // The leaderboard panel, then its "Change name" button.
  void openNameBox() {
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    pressPanelButton("Change name");
    ASSERT_TRUE(services_->typing());
  }
  void pressPanelButton(const std::string& text) {
    auto buttons = services_->panelButtons();
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](host::OverlayButton* b) { return b->text() == text; });
    ASSERT_NE(it, buttons.end()) << text;
    engine::Ptr<engine::MenuItem> keep(*it);
    (*it)->activate();
  }
  std::string key(Key k) {
    const std::string did = input_->keyDown(k);
    input_->keyUp(k);
    return did;
  }

  // A screen with the game's sound toggle, bound to M.
  struct SoundScreen : Screen {
    bool init() override {
      if (!Screen::init()) return false;
      auto menu = engine::Menu::create({});
      auto item = engine::MenuItemImage::create("sound.png", "sound.png", [this](engine::MenuItem*) { ++toggled; });
      item->setPosition(100, 100);
      menu->addItem(item);
      set_role(item, ButtonRole::Sound);
      addChild(menu, 1);
      return true;
    }
    int toggled = 0;
  };

  TempFolder folder_{"kobi-name-typing"};
  FakeScoresPlatform platform_;
  std::unique_ptr<host::ScoresClient> scores_;
  engine::Ptr<SoundScreen> screen_;
  std::string name_;
};

}  // namespace

TEST_F(NameTypingTest, TypedTextIsTakenOnlyWhileTheNameBoxIsOpen) {
  EXPECT_FALSE(input_->text("x"));
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  EXPECT_FALSE(input_->typing()) << "the board's tabs are not the name box";
  EXPECT_FALSE(input_->text("x"));
  pressPanelButton("Change name");
  EXPECT_EQ(services_->typed(), name_) << "the box starts with the name kept";
  for (int i = 0; i < 30; ++i) key(Key::Backspace);
  EXPECT_EQ(services_->typed(), "");
  EXPECT_TRUE(input_->text("Ann"));
  EXPECT_EQ(services_->typed(), "Ann");
}

TEST_F(NameTypingTest, TextIsCleanedAndBoundedAsTyped) {
  struct Case {
    const char* typed;
    const char* draft;
  };
  const Case cases[] = {
      {" Ann", "Ann"},                                        // no leading space
      {"A\tb\x7f" "c\n", "Abc"},                              // control characters dropped
      {"Z\xc2\x85z", "Zz"},                                   // a C1 control (NEL) too
      {"Jo\xc3\xabl", "Jo\xc3\xabl"},                         // ë kept whole
      {"a\xc3", "a"},                                         // a broken sequence dropped
      {"\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac",
       "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac" "\xe2\x82\xac"},  // 18 of 20 bytes; no cut euro
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},  // at most a name's length
  };
  openNameBox();
  for (const Case& c : cases) {
    while (!services_->typed().empty()) key(Key::Backspace);
    input_->text(c.typed);
    EXPECT_EQ(services_->typed(), c.draft) << c.typed;
  }
}

TEST_F(NameTypingTest, BackspaceDeletesAWholeCharacterAndEnterSaves) {
  openNameBox();
  while (!services_->typed().empty()) key(Key::Backspace);
  input_->text("Zo\xc3\xab");
  EXPECT_EQ(key(Key::Backspace), "delete");
  EXPECT_EQ(services_->typed(), "Zo") << "the two bytes of the last letter went together";
  input_->text("e K");
  EXPECT_EQ(key(Key::Return), "save");
  EXPECT_EQ(scores_->name(), "Zoe K");
  EXPECT_FALSE(services_->typing());
  EXPECT_EQ(services_->panel(), host::HostServices::Panel::Leaderboard) << "back on the board";
  EXPECT_EQ(services_->tab(), "device") << "on the tab it was opened from";
  // Kept across a restart.
  scores_.reset();
  scores_ = std::make_unique<host::ScoresClient>("http://127.0.0.1:9/", folder_.path() + "/s.scores", platform_);
  services_->setScores(scores_.get());
  EXPECT_EQ(scores_->name(), "Zoe K");
}

TEST_F(NameTypingTest, EscapeCancelsAndKeepsTheNameAsItWas) {
  openNameBox();
  input_->text("bert");
  EXPECT_EQ(key(Key::Escape), "cancel");
  EXPECT_EQ(scores_->name(), name_);
  EXPECT_FALSE(services_->typing());
  EXPECT_EQ(services_->panel(), host::HostServices::Panel::Leaderboard) << "only the box closed";
  EXPECT_EQ(key(Key::Escape), "close") << "then Escape closes the board as before";
  EXPECT_EQ(services_->panel(), host::HostServices::Panel::None);
}

TEST_F(NameTypingTest, TheGamesKeysRestWhileTheBoxIsOpen) {
  EXPECT_EQ(key(Key::M), "sound.png");  // the binding works with no box open
  ASSERT_EQ(screen_->toggled, 1);
  openNameBox();
  while (!services_->typed().empty()) key(Key::Backspace);
  // What a keyboard sends for "mr p": each key's own event and its text.
  for (Key k : {Key::M, Key::R, Key::Space, Key::P}) EXPECT_EQ(key(k), "") << int(k);
  input_->text("m");
  input_->text("r");
  input_->text(" ");
  input_->text("p");
  EXPECT_EQ(services_->typed(), "mr p");
  EXPECT_EQ(screen_->toggled, 1) << "M typed a letter, not the sound";
  EXPECT_TRUE(services_->typing());
}
