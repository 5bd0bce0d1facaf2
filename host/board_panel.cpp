// How the leaderboard panels look and where everything sits: this device's list, the shared
// board's tabs with their rows (the top three with medals, the player's own row marked), and
// the name box with its keyboard. Laid out for any shape from 4:3 to 21:9; on a touch screen
// every button is spaced at least a finger apart.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>

#include "daily.h"
#include "host_services.h"
#include "overlay_parts.h"
#include "scores_client.h"

namespace host {

using engine::Director;

namespace {

using overlay::label;
using overlay::Look;

struct Tab {
  const char* id;
  const char* button;
  const char* title;
};
const Tab kTabs[] = {{"name", "", "Your name on the boards"},
                     {"device", "This device", "Best distances on this device"},
                     {"today", "Today", "Today"},
                     {"week", "This week", "This week"},
                     {"all", "All time", "All time"},
                     {"around", "Around me", "Around me (all time)"},
                     {"daily", "Daily", "Today's challenge"}};
constexpr int kBoardTabs = 6;  // every tab but the name box, down the left

const engine::Color3B kVerified(40, 140, 60);
constexpr float kRowInset = 28, kRowPicture = 64;  // board_row*.png's corners and height

std::string ownRunLine(const ScoresClient::OwnRun& r) {
  std::string run = std::string(r.daily ? "Your daily run of " : "Your run of ") + std::to_string(r.distance) + " m: ";
  if (r.state == "queued") return run + "waiting to be sent";
  if (r.state == "checking") return run + "checking\xe2\x80\xa6";
  if (r.state == "verified") {
    // The board holds the player's best run: this run's place only when it reached that distance.
    if (r.bestRank <= 0) return run + "verified";
    if (r.distance >= r.bestDistance) return run + "verified, rank " + std::to_string(r.bestRank);
    return run + "verified; your best, " + std::to_string(r.bestDistance) + " m, is rank " + std::to_string(r.bestRank);
  }
  return run + "not accepted (" + r.reason + ")";
}

// The sizes every panel shares: the unit, the finger (0 without a touch screen), the margin
// around the card and the padding inside it.
struct Metrics {
  float u, touch, margin, pad;
};
Metrics metrics() {
  const float u = overlay::unit();
  return {u, Director::get()->getMinimumTouchSize(), std::max(6.0f, 12 * u), std::max(10.0f, 24 * u)};
}

// The card: the screen's height less a margin, and no wider than a wide screen needs.
engine::Size cardBox(const Metrics& m, float widest) {
  const engine::Size win = Director::get()->getWinSize();
  return {std::min({win.width - 2 * m.margin, win.height * 1.9f, widest}), win.height - 2 * m.margin};
}

struct Row {
  long long rank = 0, distance = 0;
  std::string name, levels, start;
  bool verified = false, mine = false;
  std::string watch = "";  // what the viewer plays for it ("run:<id>", "file:<path>"), "" nothing
};

// A row that can be watched is a button: tapped, it is picked (gold); the panel's Watch plays it.
using RowButton = std::function<engine::Ptr<engine::Node>(const Row& row, engine::Size box)>;

// Text at `at` no wider than `width`.
engine::Ptr<engine::Label> fitted(const std::string& text, float size, engine::Vec2 at, float anchorX,
                                  float width, engine::Color3B color) {
  auto l = label(text, size, at, anchorX, color);
  overlay::fit(l.get(), width);
  return l;
}

// The rows in `area` of the card, ten places high; `online` rows carry names, levels and marks.
// A wide card sets each row on one line; where the levels would not fit beside the name they go
// under it.
void addRows(engine::Node* panel, engine::Rect area, float u, const std::vector<Row>& rows, bool online,
             const RowButton& button = nullptr) {
  const float pitch = std::min(area.size.height / 10, 58 * u);
  const float high = pitch * 0.88f, size = std::min(high * 0.62f, 28 * u);
  const float x0 = area.minX(), w = area.size.width;
  const float left = x0 + high * 1.3f, distW = size * 5.5f;
  // The tick alone where "verified" beside it would crowd the levels.
  const bool word = w > size * 48;
  const float markW = word ? std::min(w * 0.16f, 150 * u) : high * 0.9f;
  const float free = x0 + w - markW - left - distW - size;
  bool twoLines = false;
  if (online) twoLines = overlay::textWidth("cannon 4  gun 4  car 4  rocket 4", size * 0.75f) > free * 0.55f * 1.15f;
  const float nameW = twoLines ? free + size : free * 0.45f;
  // The run's starting coins and continues beside its levels, where the row has room for them.
  bool withStart = false;
  if (online)
    withStart = overlay::textWidth("cannon 4  gun 4  car 4  rocket 4  250000 coins  8 continues",
                          twoLines ? high * 0.34f : size * 0.75f) <= (twoLines ? nameW : free * 0.55f) * 1.15f;
  const float distRight = left + nameW + distW;
  for (size_t i = 0; i < rows.size() && i < 10; ++i) {
    const Row& r = rows[i];
    const float y = area.maxY() - pitch * (float(i) + 0.5f);
    // A row that is a button holds its own texts and marks (in its own space).
    engine::Node* into = panel;
    engine::Vec2 shift(0, 0);
    auto add = [&](engine::Ptr<engine::Node> n, int z) {
      n->setPosition(n->getPositionX() + shift.x, n->getPositionY() + shift.y);
      into->addChild(n, z);
    };
    if (button && !r.watch.empty()) {
      engine::Ptr<engine::Node> b = button(r, {w, high});
      b->setPosition(x0 + w / 2, y);
      panel->addChild(b, 1);
      if (dynamic_cast<OverlayButton*>(b.get())) {
        into = b.get();
        shift = engine::Vec2(-x0, -(y - high / 2));
      }
    } else {
      auto stripe = overlay::Stretched::create(r.mine ? "board_row_mine.png" : "board_row.png", {w, high},
                                               kRowInset, high / kRowPicture);
      stripe->setPosition(x0 + w / 2, y);
      panel->addChild(stripe, 1);
    }
    const float rankX = x0 + high * 0.62f;
    const bool medalled = r.rank >= 1 && r.rank <= 3;
    if (medalled) {
      auto medal = engine::Sprite::create("board_medal" + std::to_string(r.rank) + ".png");
      medal->setScale(high * 1.02f / 96);
      medal->setPosition(rankX, y);
      add(medal, 2);
    }
    add(fitted(std::to_string(r.rank) + ".", size, {rankX, y + (medalled ? high * 0.06f : 0)},
                           0.5f, high * 1.22f, overlay::kInk),
                    3);
    if (!online) {
      add(fitted(std::to_string(r.distance) + " m", size * 1.1f, {x0 + w * 0.62f, y}, 1.0f,
                             x0 + w * 0.62f - left, overlay::kInk),
                      3);
      continue;
    }
    const float nameSize = twoLines ? std::min(size, high * 0.5f) : size;
    add(
        fitted(r.name, nameSize, {left, twoLines ? y + high * 0.2f : y}, 0.0f, nameW, overlay::kInk), 3);
    add(
        fitted(std::to_string(r.distance) + " m", size * 1.05f, {distRight, y}, 1.0f, distW, overlay::kInk),
        3);
    const std::string levels = withStart && !r.start.empty() ? r.levels + "  " + r.start : r.levels;
    if (twoLines)
      add(
          fitted(levels, high * 0.34f, {left, y - high * 0.25f}, 0.0f, nameW, overlay::kSoftInk), 3);
    else
      add(
          fitted(levels, size * 0.75f, {distRight + size, y}, 0.0f, free * 0.55f, overlay::kSoftInk), 3);
    if (r.verified) {
      auto tick = engine::Sprite::create("board_verified.png");
      tick->setScale(high * 0.6f / 64);
      const float tickX = x0 + w - markW + high * 0.4f;
      tick->setPosition(tickX, y);
      add(tick, 2);
      if (word)
        add(fitted("verified", size * 0.75f, {tickX + high * 0.4f, y}, 0.0f,
                               x0 + w - high * 0.3f - (tickX + high * 0.4f), kVerified),
                        3);
    }
  }
}

// What an empty or waiting board says, in the middle of `area`.
void addMessage(engine::Node* panel, engine::Rect area, float u, const std::string& text,
                const std::string& hint, bool cup) {
  const float midX = area.minX() + area.size.width / 2, midY = area.minY() + area.size.height / 2;
  float y = midY;
  if (cup) {
    const float side = std::min(area.size.height * 0.5f, 180 * u);
    auto trophy = engine::Sprite::create("board_trophy.png");
    trophy->setScale(side / 200);
    trophy->setPosition(midX, midY + side * 0.3f);
    panel->addChild(trophy, 2);
    y = midY - side * 0.35f;
  }
  const float size = std::min(30 * u, area.size.height * 0.12f);
  std::string said = text;  // a server's reason begins with a small letter
  if (!said.empty()) said[0] = char(std::toupper(static_cast<unsigned char>(said[0])));
  panel->addChild(fitted(said, size, {midX, y}, 0.5f, area.size.width, overlay::kInk), 3);
  if (!hint.empty())
    panel->addChild(
        fitted(hint, size * 0.72f, {midX, y - size * 1.3f}, 0.5f, area.size.width, overlay::kSoftInk), 3);
}

std::vector<Row> deviceRows(const Leaderboard& board, const std::vector<std::string>& files) {
  std::vector<Row> rows;
  for (size_t i = 0; i < board.best().size(); ++i) {
    Row r;
    r.rank = static_cast<long long>(i + 1);
    r.distance = board.best()[i];
    if (i < files.size() && !files[i].empty()) r.watch = "file:" + files[i];
    rows.push_back(r);
  }
  return rows;
}

// The shown board's rows; each that can be watched names its recording ("run:ID" or a kept file).
std::vector<Row> boardRows(const std::string& tab, const Leaderboard& board, const std::vector<std::string>& files,
                           ScoresClient& scores) {
  if (tab == "device") return deviceRows(board, files);
  std::vector<Row> rows;
  const ScoresClient::Board& b = scores.board(tab);
  for (size_t i = 0; b.state == ScoresClient::Board::State::Loaded && i < b.entries.size(); ++i) {
    const auto& e = b.entries[i];
    rows.push_back(Row{e.rank, e.distance, e.name, e.levels, e.start, e.verified, e.mine,
                       e.verified && e.id > 0 ? "run:" + std::to_string(e.id) : ""});
  }
  return rows;
}

// The row to watch: the one picked, while it is shown, or else the first that can be watched.
std::string pickedOf(const std::vector<Row>& rows, const std::string& picked) {
  std::string first;
  for (const Row& r : rows) {
    if (!picked.empty() && r.watch == picked) return picked;
    if (first.empty()) first = r.watch;
  }
  return first;
}

}  // namespace

engine::Ptr<engine::Node> HostServices::rowButton(const std::string& what, bool mine, engine::Size box) {
  const Look look = what == picked_ ? Look::TabOn : mine ? Look::RowMine : Look::Row;
  // Rows closer than a finger on a touch screen are no buttons (every button takes a finger):
  // a tap on one still picks it, and the finger-sized Watch plays it.
  const float finger = Director::get()->getMinimumTouchSize();
  if (finger > 0 && box.height < finger) {
    engine::Ptr<engine::Node> stripe = overlay::buttonPicture(look, box);
    stripe->setAnchorPoint({0.5f, 0.5f});
    rowPicks_.emplace_back(stripe, what);
    return stripe;
  }
  auto b = OverlayButton::create("", box, box.height * 0.5f, [this, what](engine::MenuItem*) { pick(what); }, look);
  buttons_.push_back(b);
  return b;
}

void HostServices::showLeaderboard() {
  const Metrics m = metrics();
  const float u = m.u;
  const engine::Size box = cardBox(m, 640 * u);
  const overlay::Framed framed = overlay::framedPanel(box);
  engine::Node* panel = framed.panel.get();
  const float titleH = std::max(50 * u, 0.1f * box.height);
  overlay::ribbonTitle(panel, "Best distances", {box.width / 2, box.height - m.pad - titleH / 2},
                       box.width - 2 * m.pad, titleH, u);
  const float closeH = std::max(m.touch, 60 * u);
  const engine::Rect rows(m.pad, m.pad + closeH + m.pad / 2, box.width - 2 * m.pad,
                          box.height - titleH - closeH - 2.5f * m.pad - 6 * u);
  buttons_.clear();
  rowPicks_.clear();
  const std::vector<Row> list = deviceRows(leaderboard_, deviceRunFiles());
  picked_ = pickedOf(list, picked_);
  if (leaderboard_.best().empty())
    addMessage(panel, rows, u, "No runs yet", "Drive a run and your best distances show here", true);
  else
    addRows(panel, rows, u, list, false, [this](const Row& r, engine::Size box) { return rowButton(r.watch, r.mine, box); });
  const engine::Size closeBox(std::max(200 * u, closeH * 2.6f), closeH);
  engine::Ptr<OverlayButton> close =
      OverlayButton::create("Close", closeBox, 30 * u, [this](engine::MenuItem*) { closePanel(); });
  const float shift = picked_.empty() ? 0 : closeBox.width / 2 + m.pad / 2;
  close->setPosition(box.width / 2 - shift, m.pad + closeH / 2);
  panel->addChild(close, 4);
  buttons_.push_back(close);
  if (!picked_.empty()) {
    auto watch = OverlayButton::create("Watch", closeBox, 30 * u, [this](engine::MenuItem*) { watchPicked(); },
                                       Look::Go);
    watch->setPosition(box.width / 2 + shift, m.pad + closeH / 2);
    panel->addChild(watch, 4);
    buttons_.push_back(watch);
  }
  setPanel(Panel::Leaderboard, framed.node);
}

// Where the tabbed panel's parts go: the tabs down the left, the chosen board on the right.
struct HostServices::BoardLayout {
  float u, pad;                // the unit and the card's padding
  engine::Size box;            // the card
  float sideW, pitch, gap;     // the tabs: their column's width, their pitch, the gap between two
  float left, width;           // the board's column
  float titleH, footH, lineH;  // the board's title, its foot (the name) and the player's last run
  float closeW;                // Close, at the right of the foot
};

void HostServices::showScores(const std::string& tab) {
  if (tab == "recovery") return showRecovery(recoveryPage_);
  tab_ = tab;
  const Metrics m = metrics();
  const float u = m.u;
  const engine::Size box = cardBox(m, 1400 * u);
  const overlay::Framed framed = overlay::framedPanel(box);
  engine::Node* panel = framed.panel.get();
  buttons_.clear();
  rowPicks_.clear();
  if (tab == "name") {
    showNameBox(panel, box, u);
    setPanel(Panel::Leaderboard, framed.node);
    return;
  }

  // The tabs down the left with the recovery code at their foot; Close at the right of the board's foot.
  BoardLayout l;
  l.u = u, l.pad = m.pad, l.box = box;
  l.sideW = std::min(box.width * 0.3f, std::max(box.width * 0.2f, 180 * u));
  l.pitch = std::max(m.touch, std::min((box.height - 2 * m.pad) / (kBoardTabs + 1), 76 * u));
  l.gap = std::min(l.pitch * 0.14f, 10 * u);
  l.left = 2 * m.pad + l.sideW, l.width = box.width - l.left - m.pad;
  l.titleH = std::max(46 * u, 0.085f * box.height);
  l.footH = std::max(m.touch, 54 * u), l.lineH = 28 * u;
  l.closeW = std::min(l.width * 0.16f, std::max(110 * u, l.footH * 1.6f));
  addScoreTabs(panel, l, tab);
  const float bottom = addBoardFrame(panel, l, tab);
  auto close = OverlayButton::create("Close", engine::Size(l.closeW, l.footH - l.gap), 27 * u,
                                     [this](engine::MenuItem*) { closePanel(); });
  close->setPosition(l.left + l.width - l.closeW / 2, m.pad + l.footH / 2 - l.gap / 2);
  panel->addChild(close, 4);
  buttons_.push_back(close);  // last for the pad, after the board's own buttons
  engine::Rect area(l.left, bottom, l.width, box.height - m.pad - l.titleH - 6 * u - bottom);
  if (tab == "daily") {
    // The day's start, the player's best and rank today and the Play button above the board.
    const float stripH = std::max(m.touch, 58 * u);
    area.size.height -= stripH + 4 * u;
    showDaily(panel, engine::Rect(l.left, area.origin.y + area.size.height + 4 * u, l.width, stripH), u, l.gap);
  }
  addBoard(panel, area, tab);
  setPanel(Panel::Leaderboard, framed.node);
}

void HostServices::addScoreTabs(engine::Node* panel, const BoardLayout& l, const std::string& tab) {
  const engine::Size tabSize(l.sideW, l.pitch - l.gap);
  for (int i = 0; i < kBoardTabs; ++i) {
    const std::string id = kTabs[i + 1].id;
    auto b = OverlayButton::create(
        kTabs[i + 1].button, tabSize, 28 * l.u,
        [this, id](engine::MenuItem*) {
          if (id != "device") scores_->load(id);
          showScores(id);
        },
        id == tab ? Look::TabOn : Look::Tab);
    b->setPosition(l.pad + l.sideW / 2, l.box.height - l.pad - l.pitch * (float(i) + 0.5f));
    panel->addChild(b, 4);
    buttons_.push_back(b);
  }
  addRecoveryButton(panel, {l.pad + l.sideW / 2, l.pad + l.pitch / 2 - l.gap / 2}, tabSize, l.u);
}

float HostServices::addBoardFrame(engine::Node* panel, const BoardLayout& l, const std::string& tab) {
  const float u = l.u, left = l.left, width = l.width, footH = l.footH, lineH = l.lineH, gap = l.gap;
  const Tab& shown =
      *std::find_if(std::begin(kTabs), std::end(kTabs), [&](const Tab& t) { return t.id == tab; });
  const std::string title =
      tab == "daily" ? std::string(shown.title) + " \xc2\xb7 " + daily::dateOf(daily::dayOf((long long)std::time(nullptr)))
                     : std::string(shown.title);
  overlay::ribbonTitle(panel, title, {left + width / 2, l.box.height - l.pad - l.titleH / 2}, width, l.titleH, u);
  const auto& own = scores_->ownRuns();
  float offerH = 0;  // another device's progress offered: a button above the player's last run
  if (scores_->offer()) {
    offerH = footH;
    const auto& progress = scores_->offer()->progress;
    auto value = [&](const char* key) {
      auto it = progress.find(key);
      return std::to_string(it == progress.end() ? 0 : it->second);
    };
    auto take = OverlayButton::create("Take the board's progress: " + value("coins") + " coins, cannon " +
                                          value("cannon") + " gun " + value("gun") + " car " + value("car") +
                                          " rocket " + value("rocket"),
                                      engine::Size(width, footH - gap), 22 * u,
                                      [this](engine::MenuItem*) { takeBoardProgress(); });
    take->setPosition(left + width / 2, l.pad + footH + lineH + 4 * u + footH / 2);
    panel->addChild(take, 4);
    buttons_.push_back(take);
  }
  if (!own.empty())
    panel->addChild(
        fitted(ownRunLine(own.back()), 22 * u, {left + width / 2, l.pad + footH + lineH / 2 + 2 * u}, 0.5f,
               width, overlay::kSoftInk),
        3);
  picked_ = pickedOf(boardRows(tab, leaderboard_, tab == "device" ? deviceRunFiles() : std::vector<std::string>{}, *scores_), picked_);
  const float renameW = std::min(width * 0.45f, std::max(230 * u, footH * 2.8f));
  auto rename = OverlayButton::create("Change name", engine::Size(renameW, footH - gap), 27 * u,
                                      [this](engine::MenuItem*) {
                                        nameFrom_ = tab_;
                                        nameDraft_ = scores_->name();
                                        shift_ = Shift::Off;
                                        showScores("name");
                                      });
  const float right = left + width - l.closeW - l.pad / 2;  // Close at the far right
  rename->setPosition(right - renameW / 2, l.pad + footH / 2 - gap / 2);
  panel->addChild(rename, 4);
  float watchW = 0;  // Watch plays the picked row
  if (!picked_.empty()) {
    watchW = std::min(width * 0.25f, std::max(160 * u, footH * 2.0f));
    auto watch = OverlayButton::create("Watch", engine::Size(watchW, footH - gap), 27 * u,
                                       [this](engine::MenuItem*) { watchPicked(); }, Look::Go);
    watch->setPosition(right - renameW - l.pad / 2 - watchW / 2, l.pad + footH / 2 - gap / 2);
    panel->addChild(watch, 4);
    buttons_.push_back(watch);
    watchW += l.pad / 2;
  }
  panel->addChild(fitted("Playing as " + scores_->name(), 27 * u, {left, l.pad + footH / 2 - gap / 2}, 0.0f,
                         right - left - renameW - watchW - l.pad, overlay::kInk),
                  3);
  buttons_.push_back(rename);
  return l.pad + footH + lineH + 4 * u + offerH;
}

void HostServices::addBoard(engine::Node* panel, engine::Rect area, const std::string& tab) {
  const float u = metrics().u;
  const std::vector<Row> rows = boardRows(tab, leaderboard_, tab == "device" ? deviceRunFiles() : std::vector<std::string>{}, *scores_);
  auto button = [this](const Row& r, engine::Size box) { return rowButton(r.watch, r.mine, box); };
  if (tab == "device") {
    if (leaderboard_.best().empty())
      addMessage(panel, area, u, "No runs yet", "Drive a run and your best distances show here", true);
    else
      addRows(panel, area, u, rows, false, button);
    return;
  }
  const ScoresClient::Board& b = scores_->board(tab);
  if (b.state == ScoresClient::Board::State::Empty || b.state == ScoresClient::Board::State::Loading)
    addMessage(panel, area, u, "Loading\xe2\x80\xa6", "", false);
  else if (b.state == ScoresClient::Board::State::Failed)
    addMessage(panel, area, u, b.error, "The board comes back when the server answers", false);
  else if (b.entries.empty())
    addMessage(panel, area, u, "No verified runs yet", "Your next run could be the first on this board", true);
  addRows(panel, area, u, rows, true, button);
}

// Today's challenge above its board: what every player starts with, the player's best today
// and its rank (from the page around them), and the button that starts the run.
void HostServices::showDaily(engine::Node* panel, const engine::Rect& strip, float u, float gap) {
  const daily::Loadout l = daily::loadoutFor(daily::dayOf((long long)std::time(nullptr)));
  const ScoresClient::Board& b = scores_->board("daily");
  std::string best = "Your best today: no run yet";
  for (const auto& e : b.entries)
    if (e.mine) best = "Your best today: " + std::to_string(e.distance) + " m, rank " + std::to_string(e.rank);
  const std::string start = "Everyone starts with gun " + std::to_string(l.gun) + ", car " + std::to_string(l.car) +
                            ", cannon " + std::to_string(l.cannon) + ", rocket " + std::to_string(l.rocket) + " and " +
                            std::to_string(l.coins) + " coins";
  const float playW = std::min(strip.size.width * 0.34f, std::max(200 * u, strip.size.height * 2.6f));
  auto play = OverlayButton::create("Play today's road", engine::Size(playW, strip.size.height - gap), 26 * u,
                                    [this](engine::MenuItem*) { startDaily(); });
  play->setPosition(strip.origin.x + strip.size.width - playW / 2, strip.origin.y + strip.size.height / 2);
  panel->addChild(play, 4);
  buttons_.push_back(play);
  const float textW = strip.size.width - playW - 12 * u;
  const float midY = strip.origin.y + strip.size.height / 2;
  panel->addChild(fitted(best, 24 * u, {strip.origin.x, midY + strip.size.height * 0.2f}, 0.0f, textW, overlay::kInk), 3);
  panel->addChild(
      fitted(start, 19 * u, {strip.origin.x, midY - strip.size.height * 0.22f}, 0.0f, textW, overlay::kSoftInk), 3);
}

char HostServices::keyLetter(char c) const {
  return shift_ == Shift::Off ? char(std::tolower(static_cast<unsigned char>(c)))
                              : char(std::toupper(static_cast<unsigned char>(c)));
}

void HostServices::pressShift() {
  if (!typing()) return;
  shift_ = shift_ == Shift::Off ? Shift::Once : shift_ == Shift::Once ? Shift::Locked : Shift::Off;
  showScores("name");
}

// The name box: the title, the name as typed, and a keyboard across the card, for touch, the
// mouse and the pad's focus alike.
void HostServices::showNameBox(engine::Node* panel, engine::Size box, float u) {
  const Metrics m = metrics();
  const float titleH = std::max(46 * u, 0.085f * box.height), fieldH = std::max(56 * u, 0.09f * box.height);
  overlay::ribbonTitle(panel, kTabs[0].title, {box.width / 2, box.height - m.pad - titleH / 2},
                       box.width - 2 * m.pad, titleH, u);
  const float fieldY = box.height - m.pad - titleH - 8 * u - fieldH / 2;
  const float fieldW = std::min(box.width - 2 * m.pad, 640 * u);
  auto field = overlay::Stretched::create("board_field.png", {fieldW, fieldH}, 30, fieldH / 80);
  field->setPosition(box.width / 2, fieldY);
  panel->addChild(field, 1);
  panel->addChild(fitted(nameDraft_ + "_", fieldH * 0.56f, {box.width / 2, fieldY}, 0.5f,
                         fieldW - fieldH * 0.6f, overlay::kInk),
                  2);

  // Five rows of ten places: digits, three rows of letters (shift and delete beside the last),
  // and space, save and cancel.
  const float across = box.width - 2 * m.pad, place = across / 10;
  const float below = fieldY - fieldH / 2 - 10 * u;
  const float pitch = std::max(m.touch, std::min((below - m.pad) / 5, 100 * u));
  const float rowsTop = below - std::max(0.0f, (below - m.pad - 5 * pitch) / 2);  // centred in the room left
  const float gap = std::min(place, pitch) * 0.1f;
  const float size = std::min({pitch * 0.5f, place * 0.5f, 38 * u});
  auto add = [&](const std::string& text, float x0, float places, int row, Look look,
                 std::function<void()> run) {
    auto b = OverlayButton::create(
        text, engine::Size(place * places - gap, pitch - gap), size, [run](engine::MenuItem*) { run(); },
        look);
    b->setPosition(m.pad + place * (x0 + places / 2), rowsTop - pitch * (float(row) + 0.5f));
    panel->addChild(b, 2);
    buttons_.push_back(b);
  };
  const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  for (int r = 0; r < 4; ++r) {
    const std::string keys = rows[r];
    const float x0 = r == 3 ? 1.5f : (10 - float(keys.size())) / 2;
    for (size_t k = 0; k < keys.size(); ++k) {
      const char c = keys[k];
      add(std::string(1, keyLetter(c)), x0 + float(k), 1, r, Look::Key, [this, c] {
        const std::string before = nameDraft_;
        const char typed = keyLetter(c);
        if (shift_ == Shift::Once) shift_ = Shift::Off;
        typeText(std::string(1, typed));
        if (nameDraft_ == before && typing()) showScores("name");  // the shift's look changed
      });
    }
  }
  add(shift_ == Shift::Locked ? "Caps" : "Shift", 0, 1.5f, 3, shift_ == Shift::Off ? Look::Key : Look::KeyOn,
      [this] { pressShift(); });
  add("Delete", 8.5f, 1.5f, 3, Look::Key, [this] { eraseTyped(); });
  add("Space", 0, 4, 4, Look::Key, [this] { typeText(" "); });
  add("Save", 4, 3, 4, Look::Go, [this] { saveTyped(); });
  add("Cancel", 7, 3, 4, Look::Stop, [this] { cancelTyped(); });
}

}  // namespace host
