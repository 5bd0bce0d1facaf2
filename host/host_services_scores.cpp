// The leaderboard panel with the shared online board: tabs for this device's list, today, this
// week, all time and the page around the player; each entry with its rank, name, distance, the
// upgrade levels the run started with and whether it was verified; the player's own latest run
// as "checking…" and then its result.
#include <algorithm>
#include <cctype>
#include <functional>

#include "host_services.h"
#include "overlay_parts.h"
#include "scores_client.h"

namespace host {

using engine::Director;

namespace {

using overlay::framedPanel;
using overlay::label;
using overlay::unit;

const engine::Color4B kMine(90, 70, 30, 255);

struct Tab {
  const char* id;
  const char* button;
  const char* title;
};
const Tab kTabs[] = {{"name", "", "Your name on the boards"},{"device", "This device", "Best distances on this device"},
                     {"today", "Today", "Today"},
                     {"week", "This week", "This week"},
                     {"all", "All time", "All time"},
                     {"around", "Around me", "Around me (all time)"}};


std::string ownRunLine(const ScoresClient::OwnRun& r) {
  std::string run = "Your run of " + std::to_string(r.distance) + " m: ";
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

}  // namespace

void HostServices::setScores(ScoresClient* scores) {
  scores_ = scores;
  if (scores_)
    scores_->changed = [this] {
      if (panel_ == Panel::Leaderboard && tab_ != "device") showScores(tab_);
    };
}

void HostServices::showScores(const std::string& tab) {
  tab_ = tab;
  const engine::Size win = Director::get()->getWinSize();
  const float u = unit();
  const engine::Size box(std::min(win.width * 0.94f, 960 * u), 700 * u);
  const overlay::Framed framed = framedPanel(box);
  engine::Ptr<engine::Node> node = framed.node;
  engine::Ptr<engine::ColorLayerNode> panel = framed.panel;
  buttons_.clear();

  const float tabWidth = (box.width - 24 * u) / 5;
  for (int i = 0; i < 5; ++i) {
    std::string id = kTabs[i + 1].id;
    std::string label = id == tab ? std::string("[") + kTabs[i + 1].button + "]" : kTabs[i + 1].button;
    auto b = OverlayButton::create(label, engine::Size(tabWidth - 8 * u, 50 * u), 21 * u,
                                   [this, id](engine::MenuItem*) {
                                     if (id != "device") scores_->load(id);
                                     showScores(id);
                                   });
    b->setPosition(12 * u + tabWidth * (float(i) + 0.5f), box.height - 40 * u);
    panel->addChild(b, 2);
    buttons_.push_back(b);
  }
  const Tab& shown = *std::find_if(std::begin(kTabs), std::end(kTabs), [&](const Tab& t) { return t.id == tab; });
  panel->addChild(label(shown.title, 36 * u, {box.width / 2, box.height - 105 * u}), 1);

  if (tab == "name") {
    showNameBox(panel.get(), box, u);
    setPanel(Panel::Leaderboard, node);
    return;
  }
  const float top = box.height - 160 * u, row = 38 * u, size = 24 * u;
  auto centred = [&](const std::string& s) { panel->addChild(label(s, 28 * u, {box.width / 2, box.height / 2}), 1); };
  if (tab == "device") {
    const auto& best = leaderboard_.best();
    if (best.empty()) centred("No runs yet");
    for (size_t i = 0; i < best.size(); ++i)
      panel->addChild(label(std::to_string(i + 1) + ".   " + std::to_string(best[i]) + " m", size,
                           {box.width / 2, top - row * float(i)}),
                      1);
  } else {
    const ScoresClient::Board& b = scores_->board(tab);
    if (b.state == ScoresClient::Board::State::Empty || b.state == ScoresClient::Board::State::Loading)
      centred("Loading\xe2\x80\xa6");
    else if (b.state == ScoresClient::Board::State::Failed)
      centred(b.error);
    else if (b.entries.empty())
      centred("No verified runs yet");
    for (size_t i = 0; b.state == ScoresClient::Board::State::Loaded && i < b.entries.size(); ++i) {
      const auto& e = b.entries[i];
      const float y = top - row * float(i);
      if (e.mine) {
        auto mark = engine::ColorLayerNode::create(kMine, engine::Size(box.width - 40 * u, row - 4 * u));
        mark->setPosition(20 * u, y - row / 2 + 2 * u);
        panel->addChild(mark, 0);
      }
      panel->addChild(label(std::to_string(e.rank) + ".", size, {70 * u, y}, 1.0f), 1);
      panel->addChild(label(e.name, size, {85 * u, y}, 0.0f), 1);
      panel->addChild(label(std::to_string(e.distance) + " m", size, {box.width * 0.47f, y}, 1.0f), 1);
      panel->addChild(label(e.levels, size * 0.8f, {box.width * 0.51f, y}, 0.0f), 1);
      panel->addChild(label(e.verified ? "verified" : "", size * 0.8f, {box.width - 30 * u, y}, 1.0f), 1);
    }
  }
  const auto& own = scores_->ownRuns();
  if (!own.empty()) panel->addChild(label(ownRunLine(own.back()), 22 * u, {box.width / 2, 110 * u}), 1);
  panel->addChild(label("Playing as " + scores_->name(), 20 * u, {box.width / 2 - 90 * u, 80 * u}), 1);
  auto rename = OverlayButton::create("Change name", engine::Size(170 * u, 36 * u), 18 * u, [this](engine::MenuItem*) {
    nameDraft_ = scores_->name();
    showScores("name");
  });
  rename->setPosition(box.width / 2 + 170 * u, 80 * u);
  panel->addChild(rename, 2);
  buttons_.push_back(rename);

  auto close = OverlayButton::create("Close", engine::Size(180 * u, 50 * u), 28 * u,
                                     [this](engine::MenuItem*) { closePanel(); });
  close->setPosition(box.width / 2, 36 * u);
  panel->addChild(close, 2);
  buttons_.push_back(close);
  setPanel(Panel::Leaderboard, node);
}

// An on-screen keyboard, for touch, the mouse and the pad's focus alike.
void HostServices::showNameBox(engine::Node* panel, engine::Size box, float u) {
  panel->addChild(label(nameDraft_ + "_", 34 * u, {box.width / 2, box.height - 170 * u}), 1);
  const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const float key = 62 * u;
  for (int r = 0; r < 4; ++r) {
    const std::string keys = rows[r];
    const float left = (box.width - key * float(keys.size())) / 2;
    for (size_t k = 0; k < keys.size(); ++k) {
      const char c = keys[k];
      auto b = OverlayButton::create(std::string(1, c), engine::Size(key - 6 * u, key - 8 * u), 26 * u,
                                     [this, c](engine::MenuItem*) {
                                       typeText(std::string(1, nameDraft_.empty() ? c : char(std::tolower(c))));
                                     });
      b->setPosition(left + key * (float(k) + 0.5f), box.height - (250 + 66 * float(r)) * u);
      panel->addChild(b, 2);
      buttons_.push_back(b);
    }
  }
  struct Action {
    const char* label;
    float x;
    std::function<void()> run;
  } actions[] = {
      {"Space", 0.2f, [this] { typeText(" "); }},
      {"Delete", 0.4f, [this] { eraseTyped(); }},
      {"Save", 0.6f, [this] { saveTyped(); }},
      {"Cancel", 0.8f, [this] { cancelTyped(); }},
  };
  for (auto& a : actions) {
    auto run = a.run;
    auto b = OverlayButton::create(a.label, engine::Size(150 * u, 50 * u), 24 * u,
                                   [run](engine::MenuItem*) { run(); });
    b->setPosition(box.width * a.x, box.height - 540 * u);
    panel->addChild(b, 2);
    buttons_.push_back(b);
  }
}

namespace {

// The byte length of the UTF-8 sequence that starts `s` at `at`, or 0 when it is broken.
size_t sequenceAt(const std::string& s, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  const size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[at + i]) & 0xc0) != 0x80) return 0;
  return n;
}

}  // namespace

bool HostServices::typeText(const std::string& utf8) {
  if (!typing()) return false;
  const std::string before = nameDraft_;
  for (size_t at = 0; at < utf8.size();) {
    const size_t n = sequenceAt(utf8, at);
    if (n == 0) {
      ++at;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(utf8[at]);
    const bool control = c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(utf8[at + 1]) < 0xa0);
    const bool leadingSpace = c == ' ' && nameDraft_.empty();
    if (!control && !leadingSpace && nameDraft_.size() + n <= ScoresClient::kNameMax)
      nameDraft_.append(utf8, at, n);
    at += n;
  }
  if (nameDraft_ != before) showScores("name");
  return true;
}

void HostServices::eraseTyped() {
  if (!typing() || nameDraft_.empty()) return;
  size_t end = nameDraft_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(nameDraft_[end]) & 0xc0) == 0x80) --end;  // a whole character
  nameDraft_.erase(end);
  showScores("name");
}

void HostServices::saveTyped() {
  if (!typing()) return;
  if (!scores_->setName(nameDraft_)) showNotice("That name cannot be kept", 2.0);
  cancelTyped();
}

void HostServices::cancelTyped() {
  if (!typing()) return;
  nameDraft_.clear();
  tab_ = "all";
  scores_->load(tab_);
  showScores(tab_);
}

}  // namespace host
