// Host services: what each bridge message does on the desktop, replies, notices, overlays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "../common/fake_scores_platform.h"
#include "../common/temp_folder.h"
#include "engine/render/null_graphics.h"
#include "host_services.h"
#include "scores_client.h"

namespace {

using engine::Dictionary;
using engine::Director;

// A platform that keeps what reached it and can be told to fail.
struct FakePlatform : host::Platform {
  // The text is kept even when works is false, so a test can tell a failed attempt from one that
  // was not made.
  bool shareText(const std::string& text) override {
    shared.push_back(text);
    return works;
  }
  // Keeps what the platform was asked to open. The services' own takeOpened list differs: it holds
  // an address only when this call returned true.
  bool openWebAddress(const std::string& url) override {
    opened.push_back(url);
    return works;
  }
  void tick() override { ++ticks; }
  bool works = true;
  std::vector<std::string> shared, opened;
  int ticks = 0;
};

// Gives an empty string for a missing file, so a sale record that was not written fails the
// comparison instead of throwing.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Reply {
  std::string name;
  Dictionary params;
};

// Runs the services against a real bridge and the global Director, with graphics that draw
// nothing. Tests send messages through bridge_, collect replies with deliver() and read the result
// from the overlay's node tree. The services are declared after the bridge they refer to, so they
// are destroyed before it.
class ServicesTest : public ::testing::Test {
 protected:
  TempFolder folder_{"kobi-services"};  // removed last, after what writes into it
  const std::string dir_ = folder_.path();
  void SetUp() override {
    graphics_.addFont("SketchBlock.ttf");
    engine::Services s;
    s.graphics = &graphics_;
    s.audio = &audio_;
    s.bridge = &bridge_;
    Director::get()->setServices(s);
    Director::get()->setWinSize({1024, 768});
    // Only these two callbacks are registered, so replies_ sees replies under these names alone.
    // The literals outlive the loop, which makes capturing the bare pointer fine.
    for (const char* name : {"sharing", "purchase_coins"})
      bridge_.addCallback("HelloWorldSelectors", name, [this, name](const Dictionary& p) {
        replies_.push_back({name, p});
      });
  }
  // The services go first, while the Director that holds their overlay is still set up. Left to
  // the member's destructor, they would end only after Director::reset().
  void TearDown() override {
    services_.reset();
    Director::reset();
  }
  std::string board() const { return dir_ + "/board.txt"; }
  std::string settingsPath() const { return dir_ + "/settings.txt"; }
  std::string sold() const { return settingsPath() + ".sold"; }
  // Also stands in for a restart of the game: the old services are destroyed before new ones open
  // the same board and sale record. The returned reference is good only until the next start() or
  // reset, so tests that start twice go on through services_. With no stored function given, a
  // sale is answered at once.
  host::HostServices& start(host::StoreMode store, host::Platform* platform = nullptr,
                            engine::SettingsStore* settings = nullptr, std::function<bool()> stored = {}) {
    services_.reset();
    host::HostServices::Setup setup;
    setup.platform = platform;
    setup.store = store;
    setup.leaderboardPath = board();
    setup.soldPath = sold();
    setup.settings = settings;
    setup.stored = std::move(stored);
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    // The bridge is given a plain pointer, so it has to be set again for each new services object.
    bridge_.setHost(services_.get());
    return *services_;
  }
  // Replies arrive at the start of the next frame.
  std::vector<Reply> deliver() {
    // Cleared first, so the result holds only what this call delivered; it is returned as a copy
    // that later calls leave alone.
    replies_.clear();
    bridge_.deliverReplies();
    return replies_;
  }
  // Lists a parent before its children, and children in their own order. The leaderboard and long
  // notice tests rely on that order to match ranks with distances and to join lines. A null node
  // adds nothing, so a missing overlay gives an empty list.
  static void walk(engine::Node* n, std::vector<engine::Node*>& out) {
    if (!n) return;
    out.push_back(n);
    for (const auto& c : n->getChildren()) walk(c.get(), out);
  }
  std::vector<std::string> overlayTexts() const {
    std::vector<engine::Node*> all;
    walk(Director::get()->getOverlay(), all);
    std::vector<std::string> out;
    for (engine::Node* n : all)
      if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->getString());
    return out;
  }
  // Takes the first button with exactly this text. When there is none, the test is marked failed
  // but goes on with a default point, so the failures that follow from the stray tap are
  // secondary.
  engine::Vec2 buttonAt(const std::string& text) const {
    std::vector<engine::Node*> all;
    walk(Director::get()->getOverlay(), all);
    for (engine::Node* n : all)
      if (auto* b = dynamic_cast<host::OverlayButton*>(n))
        if (b->text() == text) return b->getWorldPosition();
    ADD_FAILURE() << "no button " << text;
    return {};
  }
  // Goes straight to the services and not through the Director, so the game's own nodes see
  // nothing of it. Press and release are at the same point, and whether the touch was taken is
  // ignored.
  void tap(engine::Vec2 p) {
    services_->touchBegan(p);
    services_->touchEnded(p);
  }

  engine::NullGraphics graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
  std::unique_ptr<host::HostServices> services_;
  std::vector<Reply> replies_;
};

// Each case gets fresh services, so its notice, panel and opened addresses cannot come from the
// message before. There is no platform and the store is unavailable: sharing still succeeds with
// status 1, while a purchase is refused with status 0 and a notice.
TEST_F(ServicesTest, EveryMessageGetsItsDesktopAnswer) {
  struct Case {
    const char* message;
    Dictionary params;
    const char* reply;   // callback name of the expected reply, "" for none
    const char* status;  // its "status"
    const char* notice;  // part of the notice shown, "" for none
    const char* opened;  // address recorded as opened, "" for none
    host::HostServices::Panel panel;
  };
  using P = host::HostServices::Panel;
  const Case cases[] = {
      {"hide_google_banner", {}, "", "", "", "", P::None},
      {"show_google_add", {}, "", "", "", "", P::None},
      {"unhide_banner", {}, "", "", "", "", P::None},
      {"load_full", {}, "", "", "", "", P::None},
      {"show_own_add", {}, "", "", "", "", P::None},
      {"report_score", {{"score", "1234"}}, "", "", "", "", P::None},
      {"leader_board", {}, "", "", "", "", P::Leaderboard},
      {"open_url",
       {{"url", "https://www.facebook.com/kobi"}},
       "",
       "",
       "",
       "https://www.facebook.com/kobi",
       P::None},
      {"open_url", {{"url", "http://twitter.com/kobi"}}, "", "", "", "http://twitter.com/kobi", P::None},
      {"rate_app",
       {{"url", "https://play.google.com/store/apps/details?id=k"}},
       "",
       "",
       "",
       "https://play.google.com/store/apps/details?id=k",
       P::None},
      {"sharing", {{"url", "321"}}, "sharing", "1", "clipboard", "", P::None},
      {"less_coins", {}, "", "", "Not enough coins!", "", P::None},
      {"purchase_coins", {{"coin_tag", "2"}}, "purchase_coins", "0", "can't be bought", "", P::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    host::HostServices& s = start(host::StoreMode::Unavailable);
    Dictionary params = c.params;
    // The message name travels twice, as the argument of send and inside the parameters; a reply
    // carries its callback name under the same key.
    params["to_be_called"] = c.message;
    bridge_.send(c.message, params);
    std::vector<Reply> got = deliver();
    // An empty expected string means that nothing may arrive, which is checked as strictly as a
    // reply is.
    if (c.reply[0]) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].name, c.reply);
      EXPECT_EQ(got[0].params["status"], c.status);
      EXPECT_EQ(got[0].params["to_be_called"], c.reply);
    } else {
      EXPECT_TRUE(got.empty());
    }
    if (c.notice[0])
      EXPECT_NE(s.notice().find(c.notice), std::string::npos) << s.notice();
    else
      EXPECT_EQ(s.notice(), "");
    std::vector<std::string> opened = s.takeOpened();
    if (c.opened[0]) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.opened);
    } else {
      EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(s.panel(), c.panel);
  }
}

// Only the clipboard depends on the value being a distance. The game waits for an answer to its
// share either way, so both messages count in the two replies at the end.
TEST_F(ServicesTest, SharingPutsTheDistanceOnTheClipboard) {
  host::HostServices& s = start(host::StoreMode::Unavailable);
  bridge_.send("sharing", {{"to_be_called", "sharing"}, {"url", "4711"}});
  EXPECT_EQ(s.clipboard(), "I drove 4711 m in Kobi!");
  // A value that is not a distance never reaches the clipboard, but the reward is still answered.
  bridge_.send("sharing", {{"to_be_called", "sharing"}, {"url", "$(rm -rf ~)"}});
  EXPECT_EQ(s.clipboard().find("rm"), std::string::npos);
  EXPECT_EQ(deliver().size(), 2u);
}

TEST_F(ServicesTest, OnlyWebAddressesAreOpened) {
  host::HostServices& s = start(host::StoreMode::Unavailable);
  // The list covers other schemes, addresses without a host, blanks and line breaks inside, and
  // anything before the scheme, even one space. Both messages that open addresses are tried with
  // each entry, so neither can skip the check.
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                           "https://",           "http:///etc/passwd",  "https://a b",
                           " https://x",         "-https://x",          "",
                           "https://x\n--help",  "mailto:a@b.c",        "xdg-open"};
  for (const char* url : refused) {
    bridge_.send("open_url", {{"to_be_called", "open_url"}, {"url", url}});
    bridge_.send("rate_app", {{"to_be_called", "rate_app"}, {"url", url}});
  }
  bridge_.send("open_url", {{"to_be_called", "open_url"}});  // no address at all
  EXPECT_TRUE(s.takeOpened().empty());
  // The scheme is matched without regard to case, and one letter is enough for a host.
  EXPECT_TRUE(host::isWebAddress("HTTPS://Example.com/x?y=1&z=2"));
  EXPECT_TRUE(host::isWebAddress("http://a"));
}

TEST_F(ServicesTest, WithAPlatformSharingAndCheckedAddressesReachIt) {
  FakePlatform platform;
  host::HostServices& s = start(host::StoreMode::Unavailable, &platform);
  bridge_.send("sharing", {{"to_be_called", "sharing"}, {"url", "88"}});
  EXPECT_EQ(platform.shared, std::vector<std::string>{"I drove 88 m in Kobi!"});
  bridge_.send("open_url", {{"to_be_called", "open_url"}, {"url", "file:///etc/passwd"}});
  bridge_.send("open_url", {{"to_be_called", "open_url"}, {"url", "https://example.com/"}});
  // The file address was sent first, yet the platform saw only the web address: the check comes
  // before the platform is asked.
  EXPECT_EQ(platform.opened, std::vector<std::string>{"https://example.com/"});
  // Taking the list also empties it, which is why the check after the failed rate_app can expect
  // it empty.
  EXPECT_EQ(s.takeOpened(), std::vector<std::string>{"https://example.com/"});
  EXPECT_EQ(s.notice(), "Opening the web browser...");
  // A browser that cannot be started: the player is told, and nothing counts as opened.
  platform.works = false;
  bridge_.send("rate_app", {{"to_be_called", "rate_app"}, {"url", "https://example.com/rate"}});
  EXPECT_EQ(s.notice(), "Could not open the web browser");
  EXPECT_TRUE(s.takeOpened().empty());
  s.tick(0.1);
  EXPECT_EQ(platform.ticks, 1);
}

TEST_F(ServicesTest, SandboxStoreAsksAndAnswersBuyOrCancel) {
  host::HostServices& s = start(host::StoreMode::Sandbox);
  // Both answers run on the same services, so the first one has to close the question fully or the
  // second purchase could not ask again.
  for (bool buy : {true, false}) {
    SCOPED_TRACE(buy ? "Buy" : "Cancel");
    bridge_.send("purchase_coins", {{"to_be_called", "purchase_coins"}, {"coin_tag", "3"}});
    EXPECT_EQ(s.panel(), host::HostServices::Panel::Confirm);
    EXPECT_TRUE(deliver().empty());  // nothing until the player answers
    // The question names the pack by the coin_tag that was sent, here 3.
    std::vector<std::string> texts = overlayTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Buy coin pack 3?"), texts.end());
    tap({2, 2});  // beside the buttons: the question stays
    EXPECT_EQ(s.panel(), host::HostServices::Panel::Confirm);
    tap(buttonAt(buy ? "Buy" : "Cancel"));
    EXPECT_EQ(s.panel(), host::HostServices::Panel::None);
    std::vector<Reply> got = deliver();
    ASSERT_EQ(got.size(), 1u);
    // The status is given twice, at the top of the reply and in the nested dictionary, and the two
    // have to agree: 1 for Buy, 0 for Cancel.
    EXPECT_EQ(got[0].params["status"], buy ? "1" : "0");
    // The coin store reads the status inside "coins_dictionary".
    Dictionary inner = engine::Bridge::subDictionary(got[0].params, "coins_dictionary");
    EXPECT_EQ(inner["status"], buy ? "1" : "0");
  }
}

// A pack asked of the desktop's unavailable store, with the game ended before its refusal
// arrived, waits for nothing after a restart; the sandbox store's wait stays for its answer.
TEST_F(ServicesTest, APackWaitingAcrossARestartIsClearedOnlyByAStoreThatSellsNothing) {
  // Each round writes the wait of pack 4 afresh, so the second store does not see what the first
  // one cleared.
  for (host::StoreMode store : {host::StoreMode::Unavailable, host::StoreMode::Sandbox}) {
    const bool unavailable = store == host::StoreMode::Unavailable;
    SCOPED_TRACE(unavailable ? "unavailable" : "sandbox");
    {
      // This store lives only inside the block; the next one has to find the 4 in the file, as a
      // restarted game would.
      engine::SettingsStore before(settingsPath());
      before.setInt("coins_tag_add", 4);
    }
    engine::SettingsStore settings(settingsPath());
    testing::internal::CaptureStderr();
    start(store, nullptr, &settings);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings.getInt("coins_tag_add"), unavailable ? 0 : 4);
    // Reads the file through a third store while the second is still open, so clearing the value
    // in memory alone would fail here.
    EXPECT_EQ(engine::SettingsStore(settingsPath()).getInt("coins_tag_add"), unavailable ? 0 : 4) << "on disk";
    // The unavailable store clears the wait without sending a refusal. The sandbox store has no
    // sale record to answer from, so it sends nothing either.
    EXPECT_TRUE(deliver().empty());
  }
}

// A sandbox sale is recorded before it is answered, answered once the record is stored, and
// answered again at the next start when the game ended before its credit was kept.
TEST_F(ServicesTest, ASaleIsAnsweredOnlyWhenStoredAndAgainAfterARestartUntilCredited) {
  engine::SettingsStore settings(settingsPath());
  // Set by hand in the game's place: a value other than 0 means that the game still waits for that
  // pack.
  settings.setInt("coins_tag_add", 2);
  bool stored = false;
  // The function reads the test's flag by reference, and the flag stays false for as long as these
  // services live, as if storage never finished.
  host::HostServices& s = start(host::StoreMode::Sandbox, nullptr, &settings, [&stored] { return stored; });
  bridge_.send("purchase_coins", {{"to_be_called", "purchase_coins"}, {"coin_tag", "2"}});
  tap(buttonAt("Buy"));
  // The record is the pack's tag and a line break. It is there right after the tap, before any
  // tick and although stored() still says false.
  EXPECT_EQ(fileText(sold()), "2\n");
  s.tick(0.1);
  EXPECT_TRUE(deliver().empty()) << "answered before the sale was in lasting storage";

  // The game ends here; the next start answers the recorded sale.
  testing::internal::CaptureStderr();
  // The old services end without having answered, and their record stays behind. The new ones read
  // it and reply with no purchase message sent; from here on s is no longer valid, so the test
  // uses services_.
  start(host::StoreMode::Sandbox, nullptr, &settings, [] { return true; });
  testing::internal::GetCapturedStderr();
  std::vector<Reply> got = deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(engine::Bridge::subDictionary(got[0].params, "coins_dictionary")["status"], "1");
  EXPECT_EQ(engine::Bridge::subDictionary(got[0].params, "coins_dictionary")["coin_tag"], "2");

  // The game credits it (and clears its wait): the record goes, and no later start pays again.
  settings.setInt("coins_tag_add", 0);
  // The record is dropped in a tick, once the services see that the wait in the settings is 0.
  // Removing it on answering would lose the sale if the game ended between the reply and the
  // credit.
  services_->tick(0.1);
  EXPECT_FALSE(std::filesystem::exists(sold()));
  start(host::StoreMode::Sandbox, nullptr, &settings, [] { return true; });
  EXPECT_TRUE(deliver().empty());

  // Stored at once (the desktop): answered in the same frame as the Buy.
  settings.setInt("coins_tag_add", 3);
  bridge_.send("purchase_coins", {{"to_be_called", "purchase_coins"}, {"coin_tag", "3"}});
  tap(buttonAt("Buy"));
  // No tick lies between the tap and the delivery. The record is still there afterwards because
  // the wait is 3 until the game credits the pack.
  ASSERT_EQ(deliver().size(), 1u);
  EXPECT_EQ(fileText(sold()), "3\n");
}

TEST_F(ServicesTest, APanelsButtonsTakeTouchesOverTheMinimumTouchSize) {
  host::HostServices& s = start(host::StoreMode::Sandbox);
  bridge_.send("purchase_coins", {{"to_be_called", "purchase_coins"}, {"coin_tag", "3"}});
  ASSERT_EQ(s.panel(), host::HostServices::Panel::Confirm);
  std::vector<engine::Node*> all;
  walk(Director::get()->getOverlay(), all);
  engine::Rect buy;
  for (engine::Node* n : all)
    if (auto* b = dynamic_cast<host::OverlayButton*>(n); b && b->text() == "Buy") buy = b->getWorldBoundingBox();
  // If no Buy button was found, the default rectangle stops the test here, before a point is
  // worked out from it.
  ASSERT_GT(buy.size.height, 0);
  const engine::Vec2 above(buy.minX() + buy.size.width / 2, buy.maxY() + 10);  // just above its box
  tap(above);
  EXPECT_EQ(s.panel(), host::HostServices::Panel::Confirm);  // no minimum: a miss
  // The minimum is 40 more than the button's height. Spread evenly, that reaches 20 past the top
  // edge, and the tap lies only 10 above it. The same point that missed before now has to press
  // Buy.
  Director::get()->setMinimumTouchSize(buy.size.height + 40);
  tap(above);
  EXPECT_EQ(s.panel(), host::HostServices::Panel::None);
  std::vector<Reply> got = deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].params["status"], "1");
}

TEST_F(ServicesTest, LeaderboardOverlayListsBestRunsAndAnyTapClosesIt) {
  host::HostServices& s = start(host::StoreMode::Unavailable);
  // The shorter run is sent first, so the order on the panel must come from sorting. The two
  // values that are not distances are dropped, which leaves two runs on the board.
  for (const char* score : {"50", "700", "not a number", "-3"})
    bridge_.send("report_score", {{"to_be_called", "report_score"}, {"score", score}});
  EXPECT_FALSE(s.touchBegan({500, 400}));  // nothing shown: touches go to the game
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  // Each row: its rank, then its distance, best first.
  std::vector<std::string> texts = overlayTexts();
  // Gives a text's place in the list, or the list's size when it is absent. The ASSERTs below
  // therefore come first: without them, two absent texts could be compared as if they had places.
  auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
  ASSERT_LT(at("700 m"), long(texts.size()));
  ASSERT_LT(at("50 m"), long(texts.size()));
  // A rank label comes directly before its distance in the tree, so neighbouring places show that
  // both belong to one row.
  EXPECT_EQ(at("1."), at("700 m") - 1);
  EXPECT_EQ(at("2."), at("50 m") - 1);
  EXPECT_LT(at("700 m"), at("50 m"));
  EXPECT_EQ(s.leaderboard().best().size(), 2u);
  // The point is in the corner, far from any row: the whole screen belongs to the panel, and the
  // release closes it.
  EXPECT_TRUE(s.touchBegan({3, 3}));  // the panel takes every touch while shown
  EXPECT_TRUE(s.touchEnded({3, 3}));
  EXPECT_EQ(s.panel(), host::HostServices::Panel::None);
  EXPECT_FALSE(s.touchBegan({3, 3})) << "closed: touches go to the game at once";
  // 30 frames of 1/60 s give the slide half a second. panel() says None from the tap on, but the
  // labels stay in the overlay until the movement ends.
  for (int i = 0; i < 30; ++i) Director::get()->mainLoop(1.0f / 60);  // while it slides away
  EXPECT_TRUE(overlayTexts().empty());
}

TEST_F(ServicesTest, NoticesExpireOnHostTimeAndLetTouchesThrough) {
  host::HostServices& s = start(host::StoreMode::Unavailable);
  bridge_.send("less_coins", {{"to_be_called", "less_coins"}});
  Director::get()->pause();  // the game's pause does not hold host notices
  EXPECT_FALSE(s.touchBegan({512, 100}));
  // Time comes from the argument of tick alone. The two calls add up to 2.1 s, so the notice has
  // to end between 1.9 s and 2.1 s after it was shown.
  s.tick(1.9);
  EXPECT_EQ(s.notice(), "Not enough coins!");
  EXPECT_EQ(overlayTexts(), std::vector<std::string>{"Not enough coins!"});
  s.tick(0.2);
  EXPECT_EQ(s.notice(), "");
  EXPECT_TRUE(overlayTexts().empty());
}

TEST_F(ServicesTest, ALongNoticeIsBrokenIntoLinesThatFitTheScreen) {
  host::HostServices& s = start(host::StoreMode::Unavailable);
  const std::string text =
      "settings: /home/player/.local/share/kobi/settings.txt is damaged (line 3 is not a valid key=integer "
      "entry); kept it as /home/player/.local/share/kobi/settings.txt.damaged-20261224-120000";
  // notice() gives the text back whole; only the labels on screen are broken into lines.
  s.showNotice(text, 6.0);
  EXPECT_EQ(s.notice(), text);
  std::vector<engine::Node*> all;
  walk(Director::get()->getOverlay(), all);
  std::string joined;
  int lines = 0;
  for (engine::Node* n : all) {
    auto* l = dynamic_cast<engine::Label*>(n);
    if (!l) continue;
    ++lines;
    const engine::Rect box = l->getWorldBoundingBox();
    EXPECT_GE(box.origin.x, 0) << l->getString();
    EXPECT_LE(box.origin.x + box.size.width, 1024) << l->getString();
    // Joining with one space puts back the blank that each break took. A word cut in two would
    // gain a space here and fail the comparison at the end.
    joined += (joined.empty() ? "" : " ") + l->getString();
  }
  // Guards the test itself: a text that fitted on one line would pass the rest without a single
  // break being made.
  EXPECT_GT(lines, 1);
  EXPECT_EQ(joined, text);  // every word, in order, none lost at a break
}

}  // namespace

namespace {

// ---- The shared board's panel and its notices --------------------------------------------------

bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
  // Looks for part of a label, since a panel line may hold more than the words a test cares about.
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(ServicesTest, AVerifiedRunBelowThePlayersBestIsNotShownWithTheBestsRank) {
  struct Case {
    // The rank in the server's answer belongs to the player's best run. With a run of 300 and a
    // best of 800, rank 4 must be told of the 800; only when both are 800 may the run itself carry
    // it.
    long long run, best, rank;
    const char* shown;
  } cases[] = {
      {300, 800, 4, "Your run of 300 m: verified; your best, 800 m, is rank 4"},
      {800, 800, 4, "Your run of 800 m: verified, rank 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    FakeScoresPlatform platform;
    // Without this, the second case would start with what the first one's client kept on disk.
    std::filesystem::remove_all(dir_ + "/s.scores");
    host::ScoresClient scores("http://127.0.0.1:9/", dir_ + "/s.scores", platform);
    host::HostServices& services = start(host::StoreMode::Sandbox);
    services.setScores(&scores);
    scores.submit("a run", c.run, c.run);
    services.tick(0.1);
    // submit alone is not enough to look for a request: the client does its sending as the
    // services tick.
    ASSERT_EQ(platform.requests.size(), 1u);
    platform.answer(202, R"({"id":5,"status":"pending"})");
    // After the pending answer the client asks again by the id it was given, here 5. The answered
    // request has left the list, so the new one is at index 0.
    services.tick(3);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].url, "http://127.0.0.1:9/v1/runs/5");
    // The server's rank is the player's entry's: their best run, not this one.
    platform.answer(200, R"({"id":5,"status":"verified","distance":)" + std::to_string(c.run) + R"(,"rank":)" +
                             std::to_string(c.rank) + "}");
    // The verified answer may be followed by a question for the player's best. It is answered only
    // if it was asked, so the test does not demand that request.
    if (!platform.requests.empty() && platform.requests.back().url.find("/v1/players/") != std::string::npos)
      platform.answer(200, R"({"best":{"all":{"rank":)" + std::to_string(c.rank) + R"(,"distance":)" +
                               std::to_string(c.best) + "}}}");
    services.receive(R"({"calling_method_name":"leader_board","calling_method_params":{}})");
    EXPECT_TRUE(anyContains(overlayTexts(), c.shown)) << testing::PrintToString(overlayTexts());
    // Takes the client away from the services, which live on in the fixture, before this round's
    // client goes out of scope.
    services.setScores(nullptr);
  }
}

TEST_F(ServicesTest, AProblemWithThePlayersFileIsToldOnScreenAfterTheNoticeShownNow) {
  FakeScoresPlatform platform;
  std::filesystem::create_directories(dir_ + "/s.scores");
  // The file has to be there before the client is made, because the client reads it on
  // construction and meets the problem then.
  std::ofstream(dir_ + "/s.scores/player.txt") << "key 12ab\n";  // cut short
  testing::internal::CaptureStderr();
  host::ScoresClient scores("http://127.0.0.1:9/", dir_ + "/s.scores", platform);
  testing::internal::GetCapturedStderr();
  host::HostServices& services = start(host::StoreMode::Sandbox);
  services.showNotice("Copied to the clipboard", 2.0);
  services.setScores(&scores);
  // The first tick passes the problem on, but the notice already showing keeps its place and the
  // new one waits behind it.
  services.tick(0.1);
  EXPECT_EQ(services.notice(), "Copied to the clipboard");
  // With the tick before, 2.1 s have passed, just more than the 2 s the first notice was given.
  for (int i = 0; i < 20; ++i) services.tick(0.1);
  EXPECT_NE(services.notice().find("scores are not sent"), std::string::npos) << services.notice();
  services.setScores(nullptr);
}

}  // namespace

namespace {

TEST_F(ServicesTest, ANewBestTheDiskRefusedIsSavedLaterAndAtTheLatestAsTheGameCloses) {
  const std::string data = dir_ + "/data", path = data + "/board.txt";
  for (bool closes : {false, true}) {
    SCOPED_TRACE(closes ? "saved as the game closes" : "saved while the game goes on");
    std::filesystem::remove_all(data);
    std::filesystem::create_directory(data);
    services_.reset();
    host::HostServices::Setup setup;
    setup.leaderboardPath = path;
    // Built directly and not with start(), because the board lies in a folder of its own that can
    // be taken away. The folder still exists at this point, so opening the board meets no trouble.
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    std::filesystem::remove_all(data);
    // With a plain file where the folder should be, data/board.txt cannot be opened, whoever runs
    // the test; taking away write permission would not stop a privileged user.
    std::ofstream(data) << "a file where the folder was";  // the disk refuses every write
    testing::internal::CaptureStderr();
    // These services were not set as the bridge's host, so the message is handed to them directly
    // in the form the bridge sends.
    services_->receive(R"({"calling_method_name":"report_score","calling_method_params":{"score":"640"}})");
    services_->tick(1);
    testing::internal::GetCapturedStderr();
    std::filesystem::remove(data);
    std::filesystem::create_directory(data);  // space again
    // Either way the folder is usable again first. Closing relies on the destructor to save the
    // run; otherwise 60 ticks of 0.1 s give a later attempt 6 s to come round.
    if (closes)
      services_.reset();
    else
      for (int i = 0; i < 60; ++i) services_->tick(0.1);
    // A new board reads the path afresh, so the 640 can come only from the file and not from the
    // services' memory.
    EXPECT_EQ(host::Leaderboard(path).best(), std::vector<long long>{640});
    services_.reset();
  }
}

}  // namespace

namespace {

TEST_F(ServicesTest, WhatAKilledSaleRecordLeftIsRemovedAtStart) {
  // A temporary record's name ends in two numbers, the first being the process that wrote it.
  // Files of that form are removed at start when the process no longer runs; the one ending in
  // notes does not fit the form and has to stay.
  const std::string leftover = sold() + ".tmp-999999-1";  // its process is gone
  std::ofstream(leftover) << "3";
  std::ofstream(sold() + ".tmp-notes") << "not of that form";
  start(host::StoreMode::Sandbox);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(sold() + ".tmp-notes"));
}

}  // namespace
