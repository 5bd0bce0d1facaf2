// The host's panels at every shape a player meets, from 4:3 to 21:9 and a phone drawn at its
// lowest density: everything on screen, no two buttons or texts over one another, each text
// inside its button, every button a finger apart on a touch screen; the chosen tab marked by
// its look; the keyboard's shift; the tab kept after the name box; the slide in and out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../common/fake_scores_platform.h"
#include "../common/temp_folder.h"
#include "engine/render/null_graphics.h"
#include "host_services.h"
#include "recovery_code.h"
#include "scores_client.h"

namespace {

using engine::Director;
using engine::Rect;
using host::OverlayButton;

// Text wider than the null backend's rule (and than the game's font): what fits here fits there.
struct WideText : engine::NullGraphics {
  engine::Ptr<engine::Texture> renderText(const std::string& font, float size,
                                          const std::string& text) override {
    engine::Ptr<engine::Texture> t = NullGraphics::renderText(font, size, text);
    return t ? engine::make<engine::Texture>("", int(0.62f * size * float(text.size()) + 0.5f), t->height())
             : t;
  }
};

struct Shape {
  const char* name;
  engine::Size win;
  float touch;  // 48 CSS px in game pixels; 0 without a touch screen
};
const Shape kShapes[] = {
    {"4:3 tablet", {1024, 768}, 48},
    {"desktop 1688x780", {1688, 780}, 0},
    {"19.5:9 phone 844x390 at 3x", {1471, 680}, 48 * 1471 / 844.0f},
    {"21:9 phone 960x411 at 2x", {1920, 822}, 48 * 2.0f},
    {"phone at its density floor", {633, 293}, 48 * 633 / 844.0f},
};

bool overlap(const Rect& a, const Rect& b) {
  const float e = 0.01f;
  return a.minX() < b.maxX() - e && b.minX() < a.maxX() - e && a.minY() < b.maxY() - e &&
         b.minY() < a.maxY() - e;
}
bool inside(const Rect& in, const Rect& out) {
  const float e = 0.5f;
  return in.minX() >= out.minX() - e && in.maxX() <= out.maxX() + e && in.minY() >= out.minY() - e &&
         in.maxY() <= out.maxY() + e;
}
std::string str(const Rect& r) {
  return "(" + std::to_string(int(r.minX())) + "," + std::to_string(int(r.minY())) + " " +
         std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height)) + ")";
}

class BoardPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics_.addFont("SketchBlock.ttf");
    graphics_.addFont("TheThreeStoogesFont-1.ttf");
    // The panels' pictures at the sizes the asset generator draws them.
    for (const char* p : {"board_button.png", "board_button_green.png", "board_button_red.png",
                          "board_tab.png", "board_tab_on.png", "board_ribbon.png"})
      graphics_.addPicture(p, 240, 100);
    for (const char* p : {"board_key.png", "board_key_on.png"}) graphics_.addPicture(p, 120, 120);
    for (const char* p : {"board_row.png", "board_row_mine.png"}) graphics_.addPicture(p, 200, 64);
    for (const char* p : {"board_medal1.png", "board_medal2.png", "board_medal3.png"})
      graphics_.addPicture(p, 96, 96);
    graphics_.addPicture("board_panel.png", 240, 240);
    graphics_.addPicture("board_field.png", 200, 80);
    graphics_.addPicture("board_notice.png", 160, 80);
    graphics_.addPicture("board_verified.png", 64, 64);
    graphics_.addPicture("board_trophy.png", 200, 200);
    engine::Services s;
    s.graphics = &graphics_;
    s.audio = &audio_;
    s.bridge = &bridge_;
    Director::get()->setServices(s);
  }
  void TearDown() override {
    if (services_) services_->setScores(nullptr);
    scores_.reset();
    services_.reset();
    Director::reset();
  }
  void start(const Shape& shape, bool online) {
    if (services_) services_->setScores(nullptr);
    scores_.reset();
    services_.reset();
    Director::get()->setWinSize(shape.win);
    Director::get()->setMinimumTouchSize(shape.touch);
    host::HostServices::Setup setup;
    setup.store = host::StoreMode::Sandbox;
    setup.leaderboardPath = folder_.path() + "/board-" + std::to_string(++boards_) + ".txt";
    setup.settings = settings_;
    if (clipboard_)
      setup.readClipboard = [this](size_t most, host::Platform::TextDone done) {
        clipboardAsked_ = most;
        done(*clipboard_, "");
        return true;
      };
    services_ = std::make_unique<host::HostServices>(bridge_, setup);
    bridge_.setHost(services_.get());
    if (online) {
      platform_.requests.clear();
      scores_ = std::make_unique<host::ScoresClient>("http://127.0.0.1:9/", folder_.path() + "/s.scores",
                                                     platform_);
      services_->setScores(scores_.get());
    }
  }
  void frames(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) Director::get()->mainLoop(1.0f / 60);
  }
  // A board's page of ten long-named, verified runs, one of them the player's.
  std::string page() const {
    std::string body = "{\"total\":10,\"entries\":[";
    for (int i = 0; i < 10; ++i)
      body += std::string(i ? "," : "") + "{\"rank\":" + std::to_string(i + 1) +
              ",\"name\":\"WWWWWWWWWWWWWWWWWWW" + std::to_string(i) + "\",\"key\":\"" +
              (i == 4 ? scores_->key() : "k" + std::to_string(i)) +
              "\",\"distance\":" + std::to_string(123456 - i) +
              ",\"verified\":true,\"levels\":{\"cannon\":4,\"gun\":4,\"car\":4,\"rocket\":4}}";
    return body + "]}";
  }
  void answerAll(const std::string& body) {
    while (!platform_.requests.empty()) platform_.answer(200, body);
  }
  OverlayButton* button(const std::string& text) {
    for (OverlayButton* b : services_->panelButtons())
      if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }
  void press(const std::string& text) {
    if (OverlayButton* b = button(text)) {
      engine::Ptr<engine::MenuItem> keep(b);
      b->activate();
    }
  }
  static void walk(engine::Node* n, std::vector<engine::Node*>& out) {
    if (!n || !n->isVisible()) return;
    out.push_back(n);
    for (const auto& c : n->getChildren()) walk(c.get(), out);
  }
  static Rect box(engine::Node* n) {
    Rect r = n->getWorldBoundingBox();
    if (auto* l = dynamic_cast<engine::Label*>(n)) {  // with its outline
      const float w = l->getOutlineWidth() * std::abs(l->getScaleX());
      r = Rect(r.minX() - w, r.minY() - w, r.size.width + 2 * w, r.size.height + 2 * w);
    }
    return r;
  }

  // Everything the shown panel holds, checked as a player would see it.
  void expectWellLaidOut(const Shape& shape, const std::string& what) {
    SCOPED_TRACE(std::string(shape.name) + ", " + what);
    std::vector<engine::Node*> all;
    walk(Director::get()->getOverlay(), all);
    const Rect screen(0, 0, shape.win.width, shape.win.height);
    std::vector<engine::Label*> texts;
    std::vector<OverlayButton*> buttons;
    for (engine::Node* n : all) {
      if (n->getContentSize().width <= 0) continue;
      EXPECT_TRUE(inside(box(n), screen)) << n->kind() << " " << str(box(n)) << " off the screen";
      if (auto* l = dynamic_cast<engine::Label*>(n)) texts.push_back(l);
      if (auto* b = dynamic_cast<OverlayButton*>(n)) buttons.push_back(b);
    }
    ASSERT_FALSE(texts.empty());
    for (size_t i = 0; i < texts.size(); ++i) {
      // Lesser lines (the levels, "verified", hints) may be smaller than the rest, never tiny.
      const engine::Color3B c = texts[i]->getColor();
      const bool lesser =
          (c.r == host::overlay::kSoftInk.r && c.g == host::overlay::kSoftInk.g) || c.g > c.r + 60;
      const float smallest = texts[i]->getFontSize() * std::abs(texts[i]->getScaleY());
      EXPECT_GE(smallest, lesser ? std::min(10.0f, shape.win.height * 0.026f)
                                 : std::min(12.0f, shape.win.height * 0.034f))
          << "\"" << texts[i]->getString() << "\" too small";
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(overlap(box(texts[i]), box(texts[j])))
            << "\"" << texts[i]->getString() << "\" " << str(box(texts[i])) << " over \""
            << texts[j]->getString() << "\" " << str(box(texts[j]));
    }
    std::vector<Rect> boxes;
    for (OverlayButton* b : buttons) {
      boxes.push_back(b->getWorldBoundingBox());
      for (engine::Label* l : texts) {
        const bool own = l->getParent() == b;
        if (own)
          EXPECT_TRUE(inside(box(l), b->getWorldBoundingBox()))
              << "\"" << l->getString() << "\" out of its button";
        else
          EXPECT_FALSE(overlap(box(l), b->getWorldBoundingBox()))
              << "\"" << l->getString() << "\" under the button \"" << b->text() << "\"";
      }
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(overlap(boxes[i], boxes[j])) << buttons[i]->text() << " over " << buttons[j]->text();
    const std::vector<Rect> areas = engine::touchAreas(boxes, shape.touch);
    for (size_t i = 0; i < areas.size(); ++i) {
      EXPECT_GE(areas[i].size.width, shape.touch - 0.01f) << buttons[i]->text() << " takes " << str(areas[i]);
      EXPECT_GE(areas[i].size.height, shape.touch - 0.01f)
          << buttons[i]->text() << " takes " << str(areas[i]);
    }
  }

  TempFolder folder_{"kobi-board-panels"};
  WideText graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
  FakeScoresPlatform platform_;
  std::unique_ptr<host::ScoresClient> scores_;
  std::unique_ptr<host::HostServices> services_;
  engine::SettingsStore* settings_ = nullptr;  // the host's settings, where a test needs them
  const std::string* clipboard_ = nullptr;     // what the platform's clipboard holds, where a test has one
  size_t clipboardAsked_ = 0;                  // the bound it was read with
  int boards_ = 0;
};

TEST_F(BoardPanelsTest, EveryPanelFitsEveryShape) {
  for (const Shape& shape : kShapes) {
    // This device's list alone, full and empty.
    start(shape, false);
    for (int d : {9999999, 8888888, 77777, 6666, 555, 44, 33, 22, 11, 10})
      bridge_.send("report_score", {{"to_be_called", "report_score"}, {"score", std::to_string(d)}});
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    frames(0.6f);
    expectWellLaidOut(shape, "this device's ten best");
    start(shape, false);
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    frames(0.6f);
    expectWellLaidOut(shape, "an empty list");

    // The shared board's tabs: loading, a full page, an empty one, a failure; the name box.
    start(shape, true);
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    frames(0.6f);
    expectWellLaidOut(shape, "the device tab");
    press("All time");
    expectWellLaidOut(shape, "a board loading");
    answerAll(page());
    expectWellLaidOut(shape, "a full page");
    press("Around me");
    answerAll("{\"total\":0,\"entries\":[]}");
    expectWellLaidOut(shape, "an empty board");
    press("This week");
    while (!platform_.requests.empty()) platform_.answer(0);
    expectWellLaidOut(shape, "a board that cannot be reached");
    press("Change name");
    for (int i = 0; i < 20; ++i) services_->typeText("W");
    expectWellLaidOut(shape, "the name box with a long name");

    // The sandbox store's confirm box and a notice.
    start(shape, false);
    bridge_.send("purchase_coins", {{"to_be_called", "purchase_coins"}, {"coin_tag", "4"}});
    frames(0.6f);
    expectWellLaidOut(shape, "the confirm box");
    services_->closePanel();
    frames(0.6f);
    services_->showNotice("Copied to the clipboard: I drove 123456 m in Kobi!");
    expectWellLaidOut(shape, "a notice");
  }
}

TEST_F(BoardPanelsTest, TheChosenTabIsMarkedByItsLookAlone) {
  start(kShapes[0], true);
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  for (const std::string tab : {"This device", "Today", "This week", "All time", "Around me"}) {
    press(tab);
    std::vector<std::string> on;
    for (OverlayButton* b : services_->panelButtons()) {
      if (b->isOn()) on.push_back(b->text());
      EXPECT_EQ(b->text().find_first_of("[]"), std::string::npos) << b->text();
      if (b->text() != "Close" && b->text() != "Change name") {
        EXPECT_EQ(b->look(), b->isOn() ? host::overlay::Look::TabOn : host::overlay::Look::Tab) << b->text();
      }
    }
    EXPECT_EQ(on, std::vector<std::string>{tab});
  }
}

TEST_F(BoardPanelsTest, TheKeyboardsShiftTypesCapitalsOnceOrLocked) {
  start(kShapes[2], true);
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  press("Change name");
  while (!services_->typed().empty()) services_->eraseTyped();
  // An empty name starts with a capital, and then goes on in small letters.
  EXPECT_EQ(services_->shift(), host::HostServices::Shift::Once);
  for (const char* k : {"M", "i", "a"}) press(k);
  EXPECT_EQ(services_->typed(), "Mia");
  // Shift once: the next letter alone; twice: caps until pressed again.
  press("Shift");
  for (const char* k : {"Space", "P", "x"}) press(k);
  EXPECT_EQ(services_->typed(), "Mia Px");
  press("Shift");
  press("Shift");
  EXPECT_EQ(services_->shift(), host::HostServices::Shift::Locked);
  for (const char* k : {"T", "W", "O", "2"}) press(k);
  EXPECT_EQ(services_->typed(), "Mia PxTWO2");
  press("Caps");
  press("z");
  EXPECT_EQ(services_->typed(), "Mia PxTWO2z");
  // THUMBS 2 is kept as typed: an empty name's capital, then the lock.
  while (!services_->typed().empty()) services_->eraseTyped();
  press("Shift");
  EXPECT_EQ(services_->shift(), host::HostServices::Shift::Locked);
  for (const char* k : {"T", "H", "U", "M", "B", "S", "Space", "2"}) press(k);
  press("Save");
  EXPECT_EQ(scores_->name(), "THUMBS 2");
}

TEST_F(BoardPanelsTest, TheBoardComesBackOnTheTabTheNameBoxWasOpenedFrom) {
  struct Case {
    const char* tab;
    const char* id;
    const char* close;
  };
  for (const Case& c : {Case{"This week", "week", "Save"}, Case{"Around me", "around", "Cancel"},
                        Case{"This device", "device", "Save"}}) {
    start(kShapes[1], true);
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    press(c.tab);
    answerAll(page());
    press("Change name");
    press("Delete");
    press(c.close);
    EXPECT_EQ(services_->tab(), c.id) << c.close;
    EXPECT_EQ(services_->panel(), host::HostServices::Panel::Leaderboard);
    OverlayButton* chosen = button(c.tab);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->isOn()) << c.tab;
    // An online board is asked again, so that it shows the name the player has now.
    const bool asked =
        std::any_of(platform_.requests.begin(), platform_.requests.end(),
                    [&](const FakeRequest& r) { return r.url.find(c.id) != std::string::npos; });
    EXPECT_EQ(asked, std::string(c.id) != "device") << c.tab;
  }
}

TEST_F(BoardPanelsTest, APanelSlidesUpIntoPlaceAndAwayAgain) {
  const Shape& shape = kShapes[1];
  start(shape, false);
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  OverlayButton* close = button("Close");
  ASSERT_TRUE(close);
  const float first = close->getWorldPosition().y;
  frames(0.6f);
  const float rest = close->getWorldPosition().y;
  EXPECT_LT(first, 0) << "it starts below the screen";
  EXPECT_GT(rest, 0);
  frames(0.5f);
  EXPECT_EQ(close->getWorldPosition().y, rest) << "and stays in its place";
  // Built again while it shows (a board that loads, a letter typed): no second slide.
  start(shape, true);
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  frames(0.6f);
  press("Today");
  EXPECT_GT(button("Close")->getWorldPosition().y, 0);
  // Closed: no touch is taken from then on; the panel leaves the screen, then the overlay.
  services_->closePanel();
  EXPECT_FALSE(services_->touchBegan({10, 10}));
  std::vector<engine::Node*> all;
  walk(Director::get()->getOverlay(), all);
  EXPECT_GT(all.size(), 1u) << "still sliding away";
  frames(0.6f);
  all.clear();
  walk(Director::get()->getOverlay(), all);
  EXPECT_EQ(all.size(), 1u) << "only the overlay's root is left";
}

// Drawn as three columns and three rows: the corners at their own shape (scaled), the rest
// stretched; the picture's top is the box's top.
TEST_F(BoardPanelsTest, AStretchedPictureKeepsItsCornersAndStretchesItsMiddle) {
  struct Quads : engine::NullGraphics {
    void drawTriangles(const engine::Texture* t, const engine::Vertex* v, int count, engine::BlendFunc b) override {
      NullGraphics::drawTriangles(t, v, count, b);
      vertices.insert(vertices.end(), v, v + count);
    }
    std::vector<engine::Vertex> vertices;
  } g;
  g.addPicture("board_button.png", 240, 100);
  engine::Services s;
  s.graphics = &g;
  Director::get()->setServices(s);
  auto pic = host::overlay::Stretched::create("board_button.png", {600, 80}, 50, 0.5f);
  pic->setAnchorPoint({0, 0});
  pic->setPosition(10, 20);
  pic->visit(g, engine::Affine(), 1.0f);
  ASSERT_EQ(g.vertices.size(), 54u);
  // Every corner of every quad: where it is and what it shows.
  std::vector<std::pair<float, float>> xu, yv;
  for (const engine::Vertex& v : g.vertices) {
    xu.emplace_back(v.pos.x, v.uv.x);
    yv.emplace_back(v.pos.y, v.uv.y);
  }
  auto has = [](const std::vector<std::pair<float, float>>& all, float pos, float uv) {
    return std::any_of(all.begin(), all.end(), [&](const std::pair<float, float>& p) {
      return std::abs(p.first - pos) < 1e-3f && std::abs(p.second - uv) < 1e-4f;
    });
  };
  for (auto [x, u] : {std::pair{10.f, 0.f}, {35.f, 50 / 240.f}, {585.f, 190 / 240.f}, {610.f, 1.f}})
    EXPECT_TRUE(has(xu, x, u)) << x << " shows " << u;
  // The picture's rows meet at its middle (its insets are half its height): stretched from there.
  for (auto [y, v] : {std::pair{20.f, 1.f}, {45.f, 0.5f}, {75.f, 0.5f}, {100.f, 0.f}})
    EXPECT_TRUE(has(yv, y, v)) << y << " shows " << v;
  for (const engine::Vertex& v : g.vertices) {
    EXPECT_GE(v.pos.x, 10 - 1e-3f);
    EXPECT_LE(v.pos.x, 610 + 1e-3f);
  }
}

}  // namespace

// Every verified run on a page can be watched: its row is picked by a tap (a button where rows
// are a finger apart, else a tap on the row) and the finger-sized Watch, or the picked row
// tapped again, asks the board for that run's recording; the panel keeps to every rule above.
TEST_F(BoardPanelsTest, EveryVerifiedRowIsPickedByATapAndWatchAsksForItsRecording) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    start(shape, true);
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    frames(0.6f);
    press("All time");
    std::string body = page();
    for (int i = 0; i < 10; ++i) {  // each entry with its run's id
      const std::string rank = "{\"rank\":" + std::to_string(i + 1) + ",";
      body.replace(body.find(rank), rank.size(), rank + "\"id\":" + std::to_string(9000 + i) + ",");
    }
    answerAll(body);
    frames(0.6f);
    expectWellLaidOut(shape, "a page of runs to watch");
    ASSERT_TRUE(button("Watch"));
    // The rows top to bottom, and which of them is picked (gold).
    auto rows = [&] {
      std::vector<engine::Node*> all, out;
      walk(Director::get()->getOverlay(), all);
      float widest = 0;
      for (engine::Node* n : all)
        if (auto* s = dynamic_cast<host::overlay::Stretched*>(n)) widest = std::max(widest, s->getWorldBoundingBox().size.width);
      for (engine::Node* n : all) {
        auto* s = dynamic_cast<host::overlay::Stretched*>(n);
        if (s && s->getWorldBoundingBox().size.width > widest * 0.5f && s->getPictureName() != "board_panel.png")
          out.push_back(s);
      }
      std::sort(out.begin(), out.end(), [](engine::Node* a, engine::Node* b) {
        return a->getWorldBoundingBox().minY() > b->getWorldBoundingBox().minY();
      });
      return out;
    };
    auto picked = [&] {
      const std::vector<engine::Node*> shown = rows();
      for (size_t i = 0; i < shown.size(); ++i)
        if (dynamic_cast<host::overlay::Stretched*>(shown[i])->getPictureName() == "board_tab_on.png") return int(i);
      return -1;
    };
    ASSERT_EQ(rows().size(), 10u);
    EXPECT_EQ(picked(), 0);  // the top run, until another is picked
    const Rect third = rows()[2]->getWorldBoundingBox();
    const engine::Vec2 at(third.minX() + third.size.width * 0.3f, third.minY() + third.size.height / 2);
    services_->touchBegan(at);
    services_->touchEnded(at);
    EXPECT_EQ(picked(), 2);
    EXPECT_EQ(services_->panel(), host::HostServices::Panel::Leaderboard);  // picked, not closed
    platform_.requests.clear();
    press("Watch");
    ASSERT_EQ(platform_.requests.size(), 1u);
    EXPECT_EQ(platform_.requests.front().url, "http://127.0.0.1:9/v1/runs/9002/recording");
    platform_.answer(404, "{\"error\":\"no verified run on a board has this id\"}");
    EXPECT_EQ(services_->notice(), "No verified run on a board has this id");
    EXPECT_FALSE(services_->watching());
    // The picked row tapped again plays it too.
    services_->touchBegan(at);
    services_->touchEnded(at);
    ASSERT_EQ(platform_.requests.size(), 1u);
    EXPECT_EQ(platform_.requests.front().url, "http://127.0.0.1:9/v1/runs/9002/recording");
  }
}

namespace {

// The words the recovery box shows, in their order ("1. abide" ...).
std::vector<std::string> shownWords() {
  std::vector<std::pair<int, std::string>> found;
  std::vector<engine::Node*> all;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* l = dynamic_cast<engine::Label*>(n)) {
      const std::string t = l->getString();
      const size_t dot = t.find(". ");
      if (dot != std::string::npos && dot > 0 && dot < 3 && std::isdigit(static_cast<unsigned char>(t[0])))
        found.emplace_back(std::stoi(t.substr(0, dot)), t.substr(dot + 2));
    }
    for (const auto& c : n->getChildren()) walk(c.get());
  };
  walk(Director::get()->getOverlay());
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

bool showsText(const std::string& part) {
  bool seen = false;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* l = dynamic_cast<engine::Label*>(n)) seen = seen || l->getString().find(part) != std::string::npos;
    for (const auto& c : n->getChildren()) walk(c.get());
  };
  if (Director::get()->getOverlay()) walk(Director::get()->getOverlay());
  return seen;
}

}  // namespace

// Each page of the recovery code's box at every shape: what it is, the warning, the code with
// its QR code and the file saved, and the box a code is typed into, full and refused.
TEST_F(BoardPanelsTest, TheRecoveryCodeBoxFitsEveryShape) {
  for (const Shape& shape : kShapes) {
    start(shape, true);
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    frames(0.6f);
    expectWellLaidOut(shape, "the tabs with the recovery code");
    press("Recovery code");
    expectWellLaidOut(shape, "what the recovery code is");
    press("Show my code");
    EXPECT_TRUE(shownWords().empty()) << "the code waits for the player to say so";
    expectWellLaidOut(shape, "the warning before the code");
    press("Show it");
    const std::string seed = scores_->recoverySeed();
    EXPECT_EQ(shownWords(), host::RecoveryCode::words(seed));
    expectWellLaidOut(shape, "the code");
    press("Save to a file");
    expectWellLaidOut(shape, "the code saved");
    press("Done");
    press("Enter a code");
    for (const std::string& w : host::RecoveryCode::words(seed)) services_->typeText(w + " ");
    expectWellLaidOut(shape, "a whole code typed");
    services_->saveTyped();
    expectWellLaidOut(shape, "this device's own code refused");
    services_->pasteText("Dear Ada, here is the shopping list");
    EXPECT_TRUE(services_->typing());
    expectWellLaidOut(shape, "a pasted text refused");
  }
}

namespace {

// A settings store for the director, which taking the board's progress writes.
struct WithSettings {
  explicit WithSettings(const std::string& path, engine::Graphics& g, engine::Audio& a, engine::Bridge& b)
      : settings(path) {
    engine::Services s;
    s.graphics = &g;
    s.audio = &a;
    s.bridge = &b;
    s.settings = &settings;
    Director::get()->setServices(s);
  }
  engine::SettingsStore settings;
};

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// A code typed in: the board is asked with the code's key; its answer installs that key (the
// file it replaces kept beside it), with the name the boards show, and the settings become
// exactly the board's progress, keys it does not hold removed.
TEST_F(BoardPanelsTest, ATypedCodeBringsItsPlayerAndTheBoardsProgress) {
  WithSettings with(folder_.path() + "/settings.txt", graphics_, audio_, bridge_);
  with.settings.setInt("coins", 10);
  with.settings.setInt("only_here", 1);
  start(kShapes[0], true);
  const std::string before = scores_->key();
  const std::string seed(64, 'c');
  std::string theirs;
  std::string theirSecret;
  ASSERT_TRUE(platform_.keyPairFromSeed(seed, theirs, theirSecret));
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  press("Recovery code");
  press("Enter a code");
  // Typed as it was written down: numbered, in capitals, on the keyboard and on the screen's keys.
  const auto words = host::RecoveryCode::words(seed);
  for (size_t i = 0; i < words.size(); ++i) {
    std::string w = words[i];
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (i == 0) {
      for (char c : words[0]) press(std::string(1, c));
      press("Space");
    } else {
      services_->typeText(std::to_string(i + 1) + ". " + w + "\n");
    }
  }
  platform_.requests.clear();
  press("Restore");
  ASSERT_EQ(platform_.requests.size(), 1u);
  EXPECT_EQ(platform_.requests[0].url, "http://127.0.0.1:9/v1/players/" + theirs + "/progress");
  EXPECT_EQ(scores_->key(), before) << "nothing changes before the board answers";
  platform_.answer(200, "{\"head\":\"" + std::string(64, 'e') + "\",\"progress\":{\"coins\":4321,\"gun\":3}}");
  ASSERT_EQ(platform_.requests.size(), 1u);
  EXPECT_EQ(platform_.requests[0].url, "http://127.0.0.1:9/v1/players/" + theirs);
  platform_.answer(200, "{\"name\":\"Mia R\xc3\xb8\"}");
  EXPECT_EQ(scores_->key(), theirs);
  EXPECT_EQ(scores_->name(), "Mia R\xc3\xb8");
  EXPECT_EQ(with.settings.all(), (std::map<std::string, int>{{"coins", 4321}, {"gun", 3}}));
  EXPECT_EQ(services_->panel(), host::HostServices::Panel::None);
  const std::string player = fileText(folder_.path() + "/s.scores/player.txt");
  EXPECT_NE(player.find("key " + theirs + "\n"), std::string::npos);
  bool kept = false;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path() + "/s.scores"))
    if (e.path().filename().string().rfind("player.txt.replaced-", 0) == 0)
      kept = fileText(e.path().string()).find("key " + before + "\n") != std::string::npos;
  EXPECT_TRUE(kept) << "the player this device had is kept beside the new one";
}

// What the board or the code itself refuses changes nothing on the device, and says why.
TEST_F(BoardPanelsTest, ACodeThatIsWrongOrUnknownToTheBoardChangesNothing) {
  WithSettings with(folder_.path() + "/settings.txt", graphics_, audio_, bridge_);
  with.settings.setInt("coins", 10);
  const std::string seed(64, 'c');
  auto words = host::RecoveryCode::words(seed);
  auto wrong = words;
  wrong[6] = words[6] == "abide" ? "able" : "abide";
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    int status;  // the board's answer, -1: none asked
    const char* says;
  } cases[] = {
      {"a word typed wrong", wrong, -1, "Word 7, \xe2\x80\x9c"},
      {"a player the board never had", words, 404, "The board has no progress for this code"},
      {"the board out of reach", words, 0, "The scores server cannot be reached now; nothing was changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(kShapes[0], true);
    const std::string key = scores_->key();
    const std::string player = fileText(folder_.path() + "/s.scores/player.txt");
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    press("Recovery code");
    press("Enter a code");
    for (const auto& w : c.typed) services_->typeText(w + " ");
    platform_.requests.clear();
    services_->saveTyped();
    EXPECT_EQ(platform_.requests.size(), c.status < 0 ? 0u : 1u);
    if (c.status >= 0) platform_.answer(c.status, "{}");
    EXPECT_TRUE(showsText(c.says)) << c.says;
    EXPECT_EQ(scores_->key(), key);
    EXPECT_EQ(fileText(folder_.path() + "/s.scores/player.txt"), player);
    EXPECT_EQ(with.settings.all(), (std::map<std::string, int>{{"coins", 10}}));
    EXPECT_TRUE(services_->typing()) << "the code stays in its box, to be put right";
  }
}

// The code saved in a file beside the settings: every word, in order, readable by the player alone.
TEST_F(BoardPanelsTest, TheSavedCodeIsBesideTheSettingsForThePlayerAlone) {
  WithSettings with(folder_.path() + "/settings.txt", graphics_, audio_, bridge_);
  settings_ = &with.settings;
  start(kShapes[1], true);
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  press("Recovery code");
  press("Show my code");
  press("Show it");
  press("Save to a file");
  const std::string path = folder_.path() + "/settings.recovery-code.txt";
  EXPECT_TRUE(showsText("Saved in " + path));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = fileText(path);
  const auto words = host::RecoveryCode::words(scores_->recoverySeed());
  std::string listed;
  for (size_t i = 0; i < words.size(); ++i) listed += std::to_string(i + 1) + ". " + words[i] + "\n";
  EXPECT_NE(text.find(listed), std::string::npos) << text;
  EXPECT_EQ(host::RecoveryCode::read(text.substr(text.find("1. "))).seedHex, scores_->recoverySeed())
      << "the file reads back as the code";
}

namespace {

// The code saved as the "Save to a file" control saves it, read back.
std::string savedCodeFile(const std::string& folder) {
  return fileText(folder + "/settings.recovery-code.txt");
}

}  // namespace

// The saved file brought in as it is, whichever way: the Paste control reading the clipboard,
// the keyboard's paste arriving as text, the file opened where it was saved. The box holds the
// code's words alone; Restore then asks the board with the code's key, and its answer installs it.
TEST_F(BoardPanelsTest, ThePastedOrOpenedSavedFileRestoresItsPlayer) {
  WithSettings with(folder_.path() + "/settings.txt", graphics_, audio_, bridge_);
  settings_ = &with.settings;
  std::string clipboard;
  clipboard_ = &clipboard;
  start(kShapes[0], true);
  bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
  press("Recovery code");
  press("Show my code");
  press("Show it");
  press("Save to a file");
  const std::string seed = scores_->recoverySeed();
  clipboard = savedCodeFile(folder_.path());
  ASSERT_NE(clipboard.find("26. "), std::string::npos) << clipboard;
  std::string theirs, secret;
  ASSERT_TRUE(platform_.keyPairFromSeed(seed, theirs, secret));
  struct Case {
    const char* what;
    std::function<void()> bring;
  } cases[] = {
      {"the Paste control", [&] { press("Paste"); }},
      {"a paste from the keyboard", [&] { EXPECT_TRUE(services_->pasteText(clipboard)); }},
      {"the saved file opened", [&] { press("Open the saved file"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_.path() + "/s.scores");  // a device that has not met the code's player
    start(kShapes[0], true);
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    press("Recovery code");
    press("Enter a code");
    services_->typeText("half typed wor");
    platform_.requests.clear();
    c.bring();
    EXPECT_TRUE(platform_.requests.empty()) << "nothing is asked before Restore";
    EXPECT_TRUE(showsText("The code is in the box: press Restore"));
    EXPECT_FALSE(showsText("Kobi")) << "the file's heading is no part of the code";
    press("Restore");
    ASSERT_EQ(platform_.requests.size(), 1u);
    EXPECT_EQ(platform_.requests[0].url, "http://127.0.0.1:9/v1/players/" + theirs + "/progress");
    platform_.answer(200, "{\"head\":\"" + std::string(64, 'e') + "\",\"progress\":{\"coins\":55}}");
    platform_.answer(200, "{\"name\":\"Ada\"}");
    EXPECT_EQ(scores_->key(), theirs);
    EXPECT_EQ(with.settings.all(), (std::map<std::string, int>{{"coins", 55}}));
  }
  EXPECT_EQ(clipboardAsked_, host::RecoveryCode::kTextMax) << "the clipboard is read with its bound";
}

// Text that is not a code, pasted or opened, is refused with the reason, and the words typed,
// the key and the progress stay as they were; no board is asked.
TEST_F(BoardPanelsTest, APastedOrOpenedNonCodeChangesNothing) {
  WithSettings with(folder_.path() + "/settings.txt", graphics_, audio_, bridge_);
  with.settings.setInt("coins", 10);
  settings_ = &with.settings;
  std::string clipboard;
  clipboard_ = &clipboard;
  const std::string file = folder_.path() + "/settings.recovery-code.txt";
  const auto words = host::RecoveryCode::words(std::string(64, 'c'));
  std::string short25;
  for (size_t i = 0; i + 1 < words.size(); ++i) short25 += std::to_string(i + 1) + ". " + words[i] + "\n";
  const std::string huge = short25 + std::string(host::RecoveryCode::kTextMax, ' ') + words.back();
  struct Case {
    const char* what;
    std::string text;  // in the clipboard, or in the file
    bool open;         // opened as the saved file, else pasted with the Paste control
    std::string says;
  } cases[] = {
      {"prose pasted", "Dear Ada,\nhere is the shopping list", false,
       "The pasted text holds no recovery code (7 words, not 26); nothing was changed"},
      {"a code short of a word", short25, false, "holds no recovery code (25 words"},
      {"an empty clipboard", "", false, "holds no recovery code (0 words"},
      {"a clipboard too large", huge, false, "The pasted text is too large to be a recovery code"},
      {"prose in the file", "Dear Ada,\nhere is the shopping list", true,
       "The file holds no recovery code (7 words"},
      {"a file too large", huge, true, "is too large to be a recovery code"},
      {"no file", "", true, "No saved code here: copy your kobi-recovery-code.txt to " + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (c.open && !c.text.empty()) std::ofstream(file) << c.text;
    clipboard = c.open ? "" : c.text;
    start(kShapes[0], true);
    const std::string key = scores_->key();
    bridge_.send("leader_board", {{"to_be_called", "leader_board"}});
    press("Recovery code");
    press("Enter a code");
    services_->typeText("able acid");
    platform_.requests.clear();
    press(c.open ? "Open the saved file" : "Paste");
    EXPECT_TRUE(showsText(c.says)) << c.says;
    EXPECT_TRUE(showsText("able acid_")) << "the words typed are kept";
    EXPECT_TRUE(platform_.requests.empty());
    EXPECT_EQ(scores_->key(), key);
    EXPECT_EQ(with.settings.all(), (std::map<std::string, int>{{"coins", 10}}));
    EXPECT_TRUE(services_->typing());
  }
}
