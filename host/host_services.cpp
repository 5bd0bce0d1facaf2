// Host services: each bridge message answered as a player would expect, and the overlays.
#include "host_services.h"
#include "overlay_parts.h"

#include <jansson.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/files.h"
#include "scores_client.h"

namespace host {

using engine::Director;

namespace {

using overlay::framedPanel;
using overlay::label;
using overlay::unit;

const double kNoticeSeconds = 2.0;
const double kToldSeconds = 6.0;  // a problem with the player's files, long enough to read
const size_t kToldWaiting = 4;    // problems waiting their turn at most (stderr has them all)

// A key's letters, darker than the card's text: the light cap needs the contrast.
const engine::Color3B kKeyInk(45, 30, 20);
// A held button's picture is tinted darker.
const engine::Color3B kButtonHeld(190, 190, 190);
// Picture corners: the notice's (assets/art_board.py draws it with this inset).
constexpr float kNoticeInset = 40;

// Digits only, or "" (values from the game end up on screen and on the clipboard).
std::string digits(const std::string& s) {
  // With at most twelve digits the value fits a long long, so the std::stoll calls in onMessage
  // can't overflow. One character that isn't a digit rejects the whole string: "12.5" gives "",
  // not "12".
  if (s.empty() || s.size() > 12) return "";
  for (char c : s)
    if (c < '0' || c > '9') return "";
  return s;
}


}  // namespace

// A nonzero coins_tag_add is the pack the game is waiting for. When the store sells nothing no
// sale can settle it, so it is set back to 0 and flushed at once. Returns true only when a waiting
// pack was dropped.
bool forgetUnsoldPack(engine::SettingsStore& settings, StoreMode store) {
  if (store != StoreMode::Unavailable || settings.getInt("coins_tag_add") == 0) return false;
  std::fprintf(stderr, "host: coin pack %d waited for an answer from a store that sells nothing; it waits no more\n",
               settings.getInt("coins_tag_add"));
  settings.setInt("coins_tag_add", 0);
  settings.flush();
  return true;
}

bool isWebAddress(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
  size_t rest = 0;
  if (lower.compare(0, 7, "http://") == 0)
    rest = 7;
  else if (lower.compare(0, 8, "https://") == 0)
    rest = 8;
  else
    return false;
  if (url.size() <= rest || url[rest] == '/' || url.size() > 2048) return false;
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    // Spaces, control characters and DEL refuse the address wherever they stand; bytes above 0x7f
    // pass.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

// ---- OverlayButton -------------------------------------------------------------------------

engine::Ptr<OverlayButton> OverlayButton::create(const std::string& text, engine::Size size, float fontSize,
                                                 engine::MenuCallback cb, overlay::Look look) {
  engine::Ptr<OverlayButton> b = engine::make<OverlayButton>();
  b->text_ = text;
  b->look_ = look;
  b->setContentSize(size);
  b->setAnchorPoint({0.5f, 0.5f});
  b->setCallback(std::move(cb));
  b->box_ = overlay::buttonPicture(look, size);
  b->addChild(b->box_, 0);
  // Keys are light and take dark letters; the other pictures white text with the dark outline.
  const bool key = look == overlay::Look::Key || look == overlay::Look::KeyOn;
  // The picture's drop edge takes the bottom tenth, so the text sits a little above the middle.
  engine::Ptr<engine::Label> l =
      key ? label(text, fontSize, {size.width / 2, size.height * 0.54f}, 0.5f, kKeyInk)
          : label(text, fontSize, {size.width / 2, size.height * 0.56f}, 0.5f, overlay::kWhite,
                  std::max(1.0f, fontSize * 0.07f));
  overlay::fit(l.get(), size.width - std::min(size.width, size.height) * (key ? 0.2f : 0.5f));
  b->addChild(l, 1);
  return b;
}

void OverlayButton::selected() {
  MenuItem::selected();
  box_->setColor(kButtonHeld);
}

void OverlayButton::unselected() {
  MenuItem::unselected();
  box_->setColor(overlay::kWhite);
}

// ---- HostServices ------------------------------------------------------------------------------

HostServices::HostServices(engine::Bridge& bridge, Setup setup)
    : bridge_(bridge), setup_(std::move(setup)), leaderboard_(setup_.leaderboardPath) {
  refreshOverlay();
  if (!setup_.soldPath.empty()) engine::files::removeLeftovers(setup_.soldPath);  // a sale's record cut by a kill
  // A sale made before the game ended and not credited then is credited now.
  std::string text;
  int err = 0;
  if (!setup_.soldPath.empty() &&
      engine::files::readRegular(setup_.soldPath, 64, text, err) == engine::files::Read::ok) {
    const std::string pack = digits(text.substr(0, text.find('\n')));
    if (setup_.settings && !pack.empty() && setup_.settings->getInt("coins_tag_add") == std::atoi(pack.c_str())) {
      std::fprintf(stderr, "host: coin pack %s was sold and not yet credited; it is credited now\n", pack.c_str());
      replyPurchase(true, pack);
      creditedPack_ = pack;
    } else {
      ::unlink(setup_.soldPath.c_str());  // credited before the game ended
    }
  }
  if (setup_.settings && creditedPack_.empty()) forgetUnsoldPack(*setup_.settings, setup_.store);
}

HostServices::~HostServices() {
  viewer_.reset();  // the player's director back first
  if (root_ && Director::get()->getOverlay() == root_.get()) Director::get()->setOverlay(nullptr);
}

void HostServices::receive(const std::string& json) {
  std::string name, error;
  engine::Dictionary params;
  if (!engine::Bridge::decode(json, name, params, error)) {
    std::fprintf(stderr, "host: ignored a message that cannot be read: %s\n", error.c_str());
    return;
  }
  onMessage(name, params);
}

void HostServices::onMessage(const std::string& name, const engine::Dictionary& params) {
  if (name == "hide_google_banner" || name == "show_google_add" || name == "unhide_banner" ||
      name == "load_full" || name == "show_own_add") {
    return;  // no advertising on desktop
  }
  if (name == "report_score") {
    auto it = params.find("score");
    std::string score = it == params.end() ? "" : digits(it->second);
    if (score.empty()) {
      std::fprintf(stderr, "host: report_score without a distance; ignored\n");
      return;
    }
    // A daily run's distance is the day's board's, not one of this device's own runs.
    if (dailyDay_ < 0) leaderboard_.report(std::stoll(score));
    if (scores_) scores_->reportScore(std::stoll(score));
    return;
  }
  if (name == "leader_board") return scores_ && scores_->enabled() ? showScores("device") : showLeaderboard();
  if (name == "open_url" || name == "rate_app") return openAddress(name, params);
  if (name == "sharing") return share(params);
  if (name == "less_coins") return showNotice("Not enough coins!", kNoticeSeconds);
  if (name == "purchase_coins") return purchase(params);
  std::fprintf(stderr, "host: no desktop service for message \"%s\"; ignored\n", name.c_str());
}

void HostServices::openAddress(const std::string& name, const engine::Dictionary& params) {
  auto it = params.find("url");
  const std::string url = it == params.end() ? "" : it->second;
  if (!isWebAddress(url)) {
    std::fprintf(stderr, "host: %s: refused to open \"%s\": not an http or https address\n", name.c_str(),
                 url.substr(0, 200).c_str());
    return;
  }
  // Without a platform, as in a headless run, the address is only noted for takeOpened() and no
  // notice is shown.
  if (!setup_.platform) {
    opened_.push_back(url);
    return;
  }
  if (!setup_.platform->openWebAddress(url)) {
    showNotice("Could not open the web browser", kNoticeSeconds);
    return;
  }
  // Noted only after the platform accepted it, so takeOpened() doesn't list an address that failed
  // to open.
  opened_.push_back(url);
  showNotice("Opening the web browser...", kNoticeSeconds);
}

void HostServices::share(const engine::Dictionary& params) {
  auto it = params.find("url");
  const std::string metres = it == params.end() ? "" : digits(it->second);
  clipboard_ = metres.empty() ? "I drove my car in Kobi!" : "I drove " + metres + " m in Kobi!";
  if (setup_.platform) setup_.platform->shareText(clipboard_);
  showNotice("Copied to the clipboard: " + clipboard_, kNoticeSeconds);
  // Posted with or without a platform, so the game gets its answer in a headless run too.
  bridge_.postReply(engine::Bridge::encode("sharing", {{"to_be_called", "sharing"}, {"status", "1"}}));
}

void HostServices::purchase(const engine::Dictionary& params) {
  auto it = params.find("coin_tag");
  const std::string pack = it == params.end() ? "" : digits(it->second);
  if (setup_.store == StoreMode::Unavailable) {
    showNotice("Coin packs can't be bought here", kNoticeSeconds);
    // A refusal is still a reply: the game asked and would otherwise be left waiting for an
    // answer.
    replyPurchase(false, pack);
    return;
  }
  // Must come before showConfirm(), which overwrites pendingPack_; after that the earlier pack
  // could no longer be answered.
  if (panel_ == Panel::Confirm) replyPurchase(false, pendingPack_);  // the earlier question is dropped
  if (!soldPack_.empty()) {
    replyPurchase(false, pack);  // one sale at a time: the one being stored is answered first
    return;
  }
  showConfirm(pack);
}

void HostServices::replyPurchase(bool bought, const std::string& pack) {
  // The status goes both at the top level and in "coins_dictionary", where the coin store reads it.
  const char* status = bought ? "1" : "0";
  // json_object_set_new takes over the reference it is given, so the single json_decref of the
  // root frees the whole tree. The text from json_dumps is separate memory and needs its own free;
  // it is null on failure, and then nothing is posted.
  json_t* inner = json_object();
  json_object_set_new(inner, "status", json_string(status));
  if (!pack.empty()) json_object_set_new(inner, "coin_tag", json_string(pack.c_str()));
  json_t* params = json_object();
  json_object_set_new(params, "to_be_called", json_string("purchase_coins"));
  json_object_set_new(params, "status", json_string(status));
  json_object_set_new(params, "coins_dictionary", inner);
  json_t* root = json_object();
  json_object_set_new(root, "calling_method_name", json_string("purchase_coins"));
  json_object_set_new(root, "calling_method_params", params);
  char* text = json_dumps(root, JSON_COMPACT);
  if (text) bridge_.postReply(text);
  std::free(text);
  json_decref(root);
}

// ---- Overlays ----------------------------------------------------------------------------------

void HostServices::refreshOverlay() {
  // The root stays installed while the services live: installing an overlay cancels the touch
  // in progress, which must not happen each time a notice appears from inside a touch.
  if (!root_) root_ = engine::Node::create();
  Director* d = Director::get();
  // Installs the root again if another overlay has taken its place, and does nothing if it is
  // already there.
  if (d->getOverlay() != root_.get()) d->setOverlay(root_);
}

void HostServices::setPanel(Panel panel, engine::Ptr<engine::Node> node) {
  constexpr int kLeavingTag = 7001;
  const bool wasShown = panel_ != Panel::None;
  engine::Ptr<engine::Node> old = panelNode_;
  panelNode_ = node;
  panel_ = node ? panel : Panel::None;
  held_ = nullptr;
  if (!node) buttons_.clear();
  if (!node) rowPicks_.clear();
  refreshOverlay();
  // A panel still sliding out goes at once when another comes.
  if (node) root_->removeChildByTag(kLeavingTag);
  if (node) root_->addChild(node, 0);
  if (!old) {
    if (node) overlay::slideIn(node.get());
    return;
  }
  if (node && wasShown) {
    overlay::carryOn(node.get(), old.get());  // the same panel built again: no new slide
    old->removeFromParent();
  } else if (node) {
    old->removeFromParent();
    overlay::slideIn(node.get());
  } else {
    // Closed: it takes no touch from now on, and slides away as the game's panels do.
    old->setTag(kLeavingTag);
    overlay::slideOut(old.get(), [](engine::Node* n) { n->removeFromParent(); });
  }
}

void HostServices::showConfirm(const std::string& pack) {
  pendingPack_ = pack;
  const engine::Size win = Director::get()->getWinSize();
  const float u = unit();
  const float touch = Director::get()->getMinimumTouchSize();
  const float buttonH = std::max(touch, 70 * u), buttonW = std::max(touch * 2.2f, 200 * u);
  const float pad = std::max(12.0f, 26 * u), titleH = std::max(50 * u, buttonH * 0.75f), noteH = 34 * u;
  const engine::Size box(std::min(win.width * 0.94f, std::max(600 * u, 2 * buttonW + 4 * pad)),
                         std::min(win.height * 0.94f, titleH + noteH + buttonH + 4 * pad));
  const overlay::Framed framed = framedPanel(box);
  engine::Ptr<engine::Node> node = framed.node;
  engine::Ptr<engine::Node> panel = framed.panel;
  const std::string title = pack.empty() ? "Buy this coin pack?" : "Buy coin pack " + pack + "?";
  overlay::ribbonTitle(panel.get(), title, {box.width / 2, box.height - pad - titleH / 2}, box.width - 2 * pad, titleH,
                       u);
  auto note = label("Sandbox store: nothing is paid", 26 * u,
                    {box.width / 2, box.height - 2 * pad - titleH - noteH / 2}, 0.5f, overlay::kSoftInk);
  overlay::fit(note.get(), box.width - 2 * pad);
  panel->addChild(note, 1);
  buttons_.clear();
  auto answer = [this](bool bought) {
    std::string p = pendingPack_;
    pendingPack_.clear();
    setPanel(Panel::None, nullptr);
    if (bought)
      sell(p);
    else
      replyPurchase(false, p);
  };
  engine::Ptr<OverlayButton> buy = OverlayButton::create("Buy", engine::Size(buttonW, buttonH), 34 * u,
                                                         [answer](engine::MenuItem*) { answer(true); },
                                                         overlay::Look::Go);
  buy->setPosition(box.width / 2 - buttonW / 2 - pad / 2, pad + buttonH / 2);
  engine::Ptr<OverlayButton> cancel = OverlayButton::create("Cancel", engine::Size(buttonW, buttonH), 34 * u,
                                                            [answer](engine::MenuItem*) { answer(false); },
                                                            overlay::Look::Stop);
  cancel->setPosition(box.width / 2 + buttonW / 2 + pad / 2, pad + buttonH / 2);
  panel->addChild(buy, 2);
  panel->addChild(cancel, 2);
  buttons_.push_back(buy);
  buttons_.push_back(cancel);
  setPanel(Panel::Confirm, node);
}

void HostServices::closePanel() {
  if (panel_ == Panel::Watch) return stopWatching();
  if (panel_ == Panel::Confirm) {
    std::string p = pendingPack_;
    pendingPack_.clear();
    setPanel(Panel::None, nullptr);
    replyPurchase(false, p);
    return;
  }
  setPanel(Panel::None, nullptr);
}

void HostServices::showNotice(const std::string& text, double seconds) {
  if (noticeNode_) noticeNode_->removeFromParent();
  noticeNode_ = nullptr;
  noticeText_ = text;
  noticeLeft_ = seconds;
  if (text.empty()) return refreshOverlay();
  const engine::Size win = Director::get()->getWinSize();
  const float u = unit();
  const float pad = 24 * u, lineGap = 6 * u;
  // Long notices (a file's path and what became of it) are broken at spaces into lines that fit.
  std::vector<engine::Ptr<engine::Label>> lines = wrapped(text, 30 * u, win.width - 2 * pad);
  float widest = 0, tall = 0;
  for (const auto& l : lines) {
    widest = std::max(widest, l->getContentSize().width * l->getScaleX());
    tall += std::max(l->getContentSize().height, 30 * u);
  }
  tall += lineGap * float(lines.size() - 1);
  // The pill's rounded ends take a little more room than the padding.
  const engine::Size box(std::min(win.width, widest + 2 * pad + 24 * u), tall + 28 * u);
  engine::Ptr<overlay::Stretched> node =
      overlay::Stretched::create("board_notice.png", box, kNoticeInset, std::min(1.0f, box.height / 80.0f));
  node->setAnchorPoint({0, 0});
  node->setPosition((win.width - box.width) / 2, win.height * 0.12f);
  float top = box.height - 14 * u;
  for (const auto& l : lines) {
    const float h = std::max(l->getContentSize().height, 30 * u);
    l->setPosition(box.width / 2, top - h / 2);
    top -= h + lineGap;
    node->addChild(l, 1);
  }
  node->setOpacity(0);  // it fades in, as quickly as a glance
  node->runAction(engine::FadeTo::create(0.15f, 255));
  noticeNode_ = node;
  refreshOverlay();
  root_->addChild(node, 10);
}

// Fills each line with as many words as fit, measuring a real label each time since widths depend
// on the font. Runs of spaces count as one, and text without any word gives no lines.
std::vector<engine::Ptr<engine::Label>> HostServices::wrapped(const std::string& text, float size, float width) {
  std::vector<engine::Ptr<engine::Label>> lines;
  std::string line;
  engine::Ptr<engine::Label> fits;  // `line` as a label, known to fit
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    engine::Ptr<engine::Label> l = label(longer, size, {0, 0});
    // The first word of a line is taken even when it is too wide; otherwise `fits` would still be
    // null when it is pushed below. The scaling at the end deals with such a word.
    if (l->getContentSize().width <= width || line.empty()) {
      line = longer;
      fits = l;
      continue;
    }
    // `fits` is the line without the new word, which becomes the start of the next line.
    lines.push_back(fits);
    line = word;
    fits = label(word, size, {0, 0});
  }
  if (fits) lines.push_back(fits);
  // A single word wider than the screen is made smaller rather than cut.
  for (const auto& l : lines)
    if (l->getContentSize().width > width) l->setScale(width / l->getContentSize().width);
  return lines;
}

void HostServices::sell(const std::string& pack) {
  // Must be cleared before settleSales() runs: the game now waits for a different pack, so the old
  // one would look credited and the record just written would be deleted.
  creditedPack_.clear();  // its record is replaced by this one
  recordSale(pack);
  soldPack_ = pack;
  settleSales();  // on the desktop the record is on disk already: answered at once
}

void HostServices::recordSale(const std::string& pack) {
  if (setup_.soldPath.empty() || pack.empty()) return;
  std::string err;
  // Synced at once, so the sale can be found again by the constructor after a sudden end. A failed
  // write is only reported; the sale still goes ahead.
  if (!engine::files::replace(setup_.soldPath, pack + "\n", engine::files::Sync::now, err))
    std::fprintf(stderr, "host: cannot record the sale of coin pack %s in %s (%s)\n", pack.c_str(),
                 setup_.soldPath.c_str(), err.c_str());
}

// Runs after each sale and on every tick. It first drops the record of a pack the game has
// credited, then answers a sale whose record is stored. A pack thus moves from soldPack_ to
// creditedPack_, and its record goes on a later call at the earliest.
void HostServices::settleSales() {
  // The game clears the pack it waits for when it credits it: then the record may go.
  if (!creditedPack_.empty() && setup_.settings &&
      setup_.settings->getInt("coins_tag_add") != std::atoi(creditedPack_.c_str())) {
    if (!setup_.soldPath.empty()) ::unlink(setup_.soldPath.c_str());
    creditedPack_.clear();
  }
  // A sale is answered only once its record is in lasting storage, so that a credit the
  // player has seen can always be made again after the game ended too early to keep it.
  if (!soldPack_.empty() && (!setup_.stored || setup_.stored())) {
    replyPurchase(true, soldPack_);
    creditedPack_ = soldPack_;
    soldPack_.clear();
  }
}

void HostServices::tell(const std::string& text) {
  if (text.empty() || text == noticeText_ || std::find(toTell_.begin(), toTell_.end(), text) != toTell_.end()) return;
  if (noticeText_.empty())
    showNotice(text, kToldSeconds);
  else if (toTell_.size() < kToldWaiting)
    toTell_.push_back(text);
}

void HostServices::tick(double seconds) {
  settleSales();
  leaderboard_.tick(seconds);
  if (scores_ && scores_->noticeCount() != scoresNotices_) {
    scoresNotices_ = scores_->noticeCount();
    tell(scores_->notice());
  }
  if (noticeNode_) {
    noticeLeft_ -= seconds;
    if (noticeLeft_ <= 1e-9) showNotice("", 0);
  }
  if (noticeText_.empty() && !toTell_.empty()) {
    showNotice(toTell_.front(), kToldSeconds);
    toTell_.erase(toTell_.begin());
  }
  if (setup_.platform) setup_.platform->tick();
  if (scores_) scores_->tick(seconds);
  finishDaily();
}

// The pointers are borrowed from buttons_, so they must not be kept past the next change of panel.
std::vector<OverlayButton*> HostServices::panelButtons() const {
  std::vector<OverlayButton*> out;
  if (panel_ == Panel::None) return out;
  for (const auto& b : buttons_) out.push_back(b.get());
  return out;
}

engine::Node* HostServices::overlayRoot() {
  // Makes sure the root exists and is installed, so the result is never null and is what the
  // Director holds.
  refreshOverlay();
  return root_.get();
}

std::vector<std::string> HostServices::takeOpened() {
  std::vector<std::string> out;
  // The swap empties the member, so each address is handed out once.
  out.swap(opened_);
  return out;
}

// ---- Touches -----------------------------------------------------------------------------------

std::vector<std::pair<OverlayButton*, engine::Rect>> HostServices::panelTouchAreas() const {
  // The panel's buttons take touches over the same finger-sized areas as the game's.
  std::vector<OverlayButton*> shown;
  std::vector<engine::Rect> boxes;
  for (const auto& b : buttons_)
    if (b->isVisibleInTree()) {
      shown.push_back(b.get());
      boxes.push_back(b->getWorldBoundingBox());
    }
  const std::vector<engine::Rect> areas = engine::touchAreas(boxes, Director::get()->getMinimumTouchSize());
  std::vector<std::pair<OverlayButton*, engine::Rect>> out;
  for (size_t i = 0; i < shown.size(); ++i) out.emplace_back(shown[i], areas[i]);
  return out;
}

OverlayButton* HostServices::buttonAt(engine::Vec2 p) const {
  for (const auto& [button, area] : panelTouchAreas())
    if (area.contains(p)) return button;
  return nullptr;
}

bool HostServices::touchBegan(engine::Vec2 p) {
  if (panel_ == Panel::None) return false;
  if (viewer_) p = viewer_->toWatched(p);  // the viewer's controls are laid out on the watched run's screen
  held_ = buttonAt(p);
  if (held_) held_->selected();
  return true;
}

bool HostServices::touchMoved(engine::Vec2 p) {
  if (panel_ == Panel::None) return false;
  if (viewer_) p = viewer_->toWatched(p);
  if (held_) {
    if (buttonAt(p) == held_.get()) {
      if (!held_->isSelected()) held_->selected();
    } else if (held_->isSelected()) {
      held_->unselected();
    }
  }
  return true;
}

bool HostServices::touchEnded(engine::Vec2 p) {
  if (panel_ == Panel::None) return false;
  if (viewer_) p = viewer_->toWatched(p);
  engine::Ptr<OverlayButton> held = held_;  // alive while its callback closes the panel
  held_ = nullptr;
  if (held) held->unselected();
  if (held && buttonAt(p) == held.get()) {
    held->activate();
  } else if (panel_ == Panel::Leaderboard) {
    for (const auto& [row, what] : rowPicks_)
      if (row->getParent() && row->getWorldBoundingBox().contains(p)) {
        const std::string picked = what;  // the rows are built again
        pick(picked);
        return true;
      }
    closePanel();  // a tap anywhere else closes the leaderboard
  }
  return true;
}

}  // namespace host
