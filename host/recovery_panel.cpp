// The leaderboard panel's recovery code box: what the code is for, the warning before it shows,
// the code itself (its words and a QR code) with a file to keep it in, and the box a code is
// typed into, with the on-screen letters, the keyboard's own and what became of the code.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/base/files.h"
#include "engine/scene/sprite.h"
#include "host_config.h"
#include "host_services.h"
#include "qr_code.h"
#include "recovery_code.h"
#include "scores_client.h"

namespace host {

using engine::Director;
using overlay::Look;

namespace {

// The QR code drawn in flat colour: dark modules on a white square with its quiet zone (four
// modules a side), `side` pixels wide, anchored at its centre.
class QrPicture : public engine::Node {
 public:
  static engine::Ptr<QrPicture> create(const QrCode& code, float side) {
    auto n = engine::make<QrPicture>();
    n->code_ = code;
    n->setContentSize({side, side});
    n->setAnchorPoint({0.5f, 0.5f});
    return n;
  }
  const char* kind() const override { return "qr_code"; }
  void draw(engine::Graphics& g, const engine::Affine& m, float opacity) override {
    const engine::Size size = getContentSize();
    engine::drawQuad(g, m, nullptr, size, overlay::kWhite, opacity, false, false,
                     {engine::BlendFactor::SrcAlpha, engine::BlendFactor::OneMinusSrcAlpha});
    const int n = code_.size();
    const float cell = size.width / float(n + 8);
    std::vector<engine::Vertex> v;
    const engine::Color4B ink(0, 0, 0, uint8_t(std::clamp(opacity, 0.0f, 1.0f) * 255));
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n;) {
        if (!code_.dark(r, c)) {
          ++c;
          continue;
        }
        int end = c;
        while (end < n && code_.dark(r, end)) ++end;  // a run of dark modules is one quad
        const float x0 = (float(c) + 4) * cell, x1 = (float(end) + 4) * cell;
        const float y1 = size.height - (float(r) + 4) * cell, y0 = y1 - cell;
        const engine::Vertex bl{m.apply({x0, y0}), {0, 0}, ink}, br{m.apply({x1, y0}), {0, 0}, ink},
            tr{m.apply({x1, y1}), {0, 0}, ink}, tl{m.apply({x0, y1}), {0, 0}, ink};
        v.insert(v.end(), {bl, br, tr, bl, tr, tl});
        c = end;
      }
    if (!v.empty())
      g.drawTriangles(nullptr, v.data(), int(v.size()),
                      {engine::BlendFactor::SrcAlpha, engine::BlendFactor::OneMinusSrcAlpha});
  }

 private:
  QrCode code_;
};

}  // namespace

void HostServices::addRecoveryButton(engine::Node* panel, engine::Vec2 at, engine::Size size, float u) {
  // Among the board's tabs, and one of them: it opens the panel's "recovery" tab.
  auto b = OverlayButton::create(
      "Recovery code", size, 28 * u,
      [this](engine::MenuItem*) {
        recoveryLine_.clear();
        showRecovery(RecoveryPage::Menu);
      },
      Look::Tab);
  b->setPosition(at);
  panel->addChild(b, 4);
  buttons_.push_back(b);
}

void HostServices::showRecovery(RecoveryPage page) {
  const bool entering = page == RecoveryPage::Enter;
  if (!entering) {
    codeDraft_.clear();
    if (scores_ && scores_->restoring() != ScoresClient::Restore::Asking) scores_->restoreDone();
  }
  recoveryPage_ = page;
  tab_ = "recovery";
  const float u = overlay::unit();
  const float touch = Director::get()->getMinimumTouchSize();
  const float margin = std::max(6.0f, 12 * u), pad = std::max(10.0f, 24 * u);
  const engine::Size win = Director::get()->getWinSize();
  const engine::Size box(std::min({win.width - 2 * margin, win.height * 1.9f, 1400 * u}),
                         win.height - 2 * margin);
  const overlay::Framed framed = overlay::framedPanel(box);
  engine::Node* panel = framed.panel.get();
  buttons_.clear();
  const float titleH = std::max(46 * u, 0.085f * box.height);
  const char* title = page == RecoveryPage::Enter ? "Enter a recovery code" : "Your recovery code";
  overlay::ribbonTitle(panel, title, {box.width / 2, box.height - pad - titleH / 2}, box.width - 2 * pad,
                       titleH, u);
  const float top = box.height - pad - titleH - 8 * u;  // below the title
  const float buttonH = std::max(touch, 60 * u), gap = std::min(buttonH * 0.14f, 10 * u);

  // A row of buttons along the foot of the card, centred.
  struct Choice {
    std::string text;
    Look look;
    std::function<void()> run;
  };
  auto foot = [&](const std::vector<Choice>& choices) {
    const float each = std::min(320 * u, (box.width - 2 * pad) / float(choices.size()));
    for (size_t i = 0; i < choices.size(); ++i) {
      const Choice c = choices[i];
      auto b = OverlayButton::create(
          c.text, engine::Size(each - gap, buttonH - gap), 28 * u,
          [run = c.run](engine::MenuItem*) { run(); }, c.look);
      b->setPosition(box.width / 2 + each * (float(i) - float(choices.size() - 1) / 2), pad + buttonH / 2);
      panel->addChild(b, 4);
      buttons_.push_back(b);
    }
  };
  // Lines of text from `y` down, centred across the card; where the next would go.
  auto say = [&](const std::string& text, float y, float size, engine::Color3B color) {
    for (const auto& l : wrapped(text, size, box.width - 4 * pad)) {
      const float h = std::max(l->getContentSize().height * l->getScaleY(), size);
      l->setPosition(box.width / 2, y - h / 2);
      l->setColor(color);
      panel->addChild(l, 3);
      y -= h * 1.15f;
    }
    return y;
  };
  const float textSize = std::min(30 * u, (top - pad - buttonH) / 6);

  if (page == RecoveryPage::Menu) {
    float y =
        say("Your recovery code is your player on the shared board: 26 words that bring your coins "
            "and upgrades to another device or browser.",
            top - 10 * u, textSize, overlay::kInk);
    if (!recoveryLine_.empty()) say(recoveryLine_, y - 10 * u, textSize * 0.85f, overlay::kSoftInk);
    foot({{"Show my code", Look::Plain, [this] { showRecovery(RecoveryPage::Ask); }},
          {"Enter a code", Look::Plain,
           [this] {
             recoveryLine_.clear();
             showRecovery(RecoveryPage::Enter);
           }},
          {"Back", Look::Stop, [this] { closeRecovery(); }}});
  } else if (page == RecoveryPage::Ask) {
    say("Show it only where nobody else can see your screen: whoever reads the code can play as you "
        "and take your progress.",
        top - 10 * u, textSize, overlay::kInk);
    foot({{"Show it", Look::Go, [this] { showRecovery(RecoveryPage::Shown); }},
          {"Back", Look::Stop, [this] { showRecovery(RecoveryPage::Menu); }}});
  } else if (page == RecoveryPage::Shown) {
    showCode(panel, box, top, pad + buttonH + 6 * u, u);
    foot({{"Save to a file", Look::Plain, [this] { saveRecoveryFile(); }},
          {"Done", Look::Go, [this] { showRecovery(RecoveryPage::Menu); }}});
  } else {
    showCodeBox(panel, box, top, u);
  }
  setPanel(Panel::Leaderboard, framed.node);
}

// The words, numbered in three columns, beside the QR code of the same words; the file saved
// under them once it is.
void HostServices::showCode(engine::Node* panel, engine::Size box, float top, float bottom, float u) {
  const std::string seed = scores_ ? scores_->recoverySeed() : "";
  const std::vector<std::string> words = RecoveryCode::words(seed);
  const float pad = std::max(10.0f, 24 * u);
  if (words.empty()) {
    panel->addChild(overlay::label("This device has no player key to show", 28 * u,
                                   {box.width / 2, (top + bottom) / 2}, 0.5f, overlay::kInk),
                    3);
    return;
  }
  const float lineH = recoveryLine_.empty() ? 0 : 30 * u;
  const float high = top - bottom - lineH;
  const float side = std::min(high, box.width * 0.4f);
  auto qr = QrPicture::create(QrCode::encode(RecoveryCode::text(seed)), side);
  qr->setPosition(pad + side / 2, bottom + lineH + high / 2);
  panel->addChild(qr, 3);
  const float x0 = 2 * pad + side, across = box.width - pad - x0;
  const int rows = 9;
  const float pitch = high / rows, colW = across / 3;
  const float size = std::min({pitch * 0.7f, 30 * u, colW / 5.2f});
  for (size_t i = 0; i < words.size(); ++i) {
    const float x = x0 + colW * float(i / rows), y = bottom + lineH + high - pitch * (float(i % rows) + 0.5f);
    auto l = overlay::label(std::to_string(i + 1) + ". " + words[i], size, {x, y}, 0.0f, overlay::kInk);
    overlay::fit(l.get(), colW - 6 * u);
    panel->addChild(l, 3);
  }
  if (!recoveryLine_.empty()) {
    auto l =
        overlay::label(recoveryLine_, 22 * u, {box.width / 2, bottom + lineH / 2}, 0.5f, overlay::kSoftInk);
    overlay::fit(l.get(), box.width - 2 * pad);
    panel->addChild(l, 3);
  }
}

// The box a code is typed into: the words so far (or what is wrong with them) and the keys.
void HostServices::showCodeBox(engine::Node* panel, engine::Size box, float top, float u) {
  const float touch = Director::get()->getMinimumTouchSize();
  const float pad = std::max(10.0f, 24 * u);
  const float across = box.width - 2 * pad, place = across / 10;
  // Four rows of keys below the words typed, as the name box has.
  const float pitch = std::max(touch, std::min((top - pad) * 0.55f / 4, 90 * u));
  const float keysTop = pad + 4 * pitch;
  const float fieldH = top - keysTop - 6 * u;
  // Beside the field, the code brought in whole: pasted, or read from the file it was saved in.
  const float sideW = std::max(touch, place * 2.6f), fieldW = across - sideW - 6 * u;
  const float corner = std::min(1.0f, fieldH / 80);  // the field picture's corners, drawn this big
  auto field = overlay::Stretched::create("board_field.png", {fieldW, fieldH}, 30, corner);
  const float fieldX = pad + fieldW / 2;
  field->setPosition(fieldX, keysTop + 6 * u + fieldH / 2);
  panel->addChild(field, 1);
  const float sideGap = std::min(place, pitch) * 0.1f, sideH = fieldH / 2;
  const float sideSize = std::min({sideH * 0.4f, place * 0.5f, 30 * u});
  const std::pair<const char*, std::function<void()>> sides[] = {
      {"Paste", [this] { pasteTyped(); }}, {"Open the saved file", [this] { openRecoveryFile(); }}};
  for (int i = 0; i < 2; ++i) {
    auto b = OverlayButton::create(
        sides[i].first, engine::Size(sideW, sideH - sideGap), sideSize,
        [run = sides[i].second](engine::MenuItem*) { run(); }, Look::Key);
    b->setPosition(box.width - pad - sideW / 2, keysTop + 6 * u + fieldH - sideH * (float(i) + 0.5f));
    panel->addChild(b, 2);
    buttons_.push_back(b);
  }
  size_t typed = 0;
  for (size_t i = 0; i < codeDraft_.size(); ++i)
    typed += std::isalpha(static_cast<unsigned char>(codeDraft_[i])) &&
             (i == 0 || !std::isalpha(static_cast<unsigned char>(codeDraft_[i - 1])));
  std::string status = recoveryLine_;
  if (scores_ && scores_->restoring() == ScoresClient::Restore::Asking)
    status = "Asking the board for your progress\xe2\x80\xa6";
  if (status.empty())
    status = std::to_string(typed) + " of " + std::to_string(RecoveryCode::kWords) + " words";
  const float lineSize = std::min(24 * u, fieldH * 0.16f);
  auto line = overlay::label(status, lineSize, {fieldX, keysTop + 6 * u + lineSize}, 0.5f, overlay::kSoftInk);
  overlay::fit(line.get(), fieldW - 40 * u);
  panel->addChild(line, 2);
  // The words typed, broken into lines inside the field (the last ones shown when they overflow).
  const float size = std::min(36 * u, fieldH * 0.17f);
  auto lines = wrapped(codeDraft_ + "_", size, fieldW - 40 * u);
  const float lineH = size * 1.15f, below = 24 * corner;  // under the picture's top shine
  const size_t fit = size_t(std::max(1.0f, (fieldH - below - lineSize * 2.2f) / lineH));
  const size_t first = lines.size() > fit ? lines.size() - fit : 0;
  float y = keysTop + 6 * u + fieldH - below - lineH / 2;
  for (size_t i = first; i < lines.size(); ++i, y -= lineH) {
    lines[i]->setPosition(fieldX, y);
    lines[i]->setColor(overlay::kInk);
    panel->addChild(lines[i], 2);
  }

  const float gap = std::min(place, pitch) * 0.1f;
  const float keySize = std::min({pitch * 0.5f, place * 0.5f, 36 * u});
  auto add = [&](const std::string& text, float x0, float places, int row, Look look,
                 std::function<void()> run) {
    auto b = OverlayButton::create(
        text, engine::Size(place * places - gap, pitch - gap), keySize, [run](engine::MenuItem*) { run(); },
        look);
    b->setPosition(pad + place * (x0 + places / 2), keysTop - pitch * (float(row) + 0.5f));
    panel->addChild(b, 2);
    buttons_.push_back(b);
  };
  const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  for (int r = 0; r < 3; ++r) {
    const std::string keys = rows[r];
    const float x0 = r == 2 ? 1.5f : (10 - float(keys.size())) / 2;
    for (size_t k = 0; k < keys.size(); ++k) {
      const char c = keys[k];
      add(std::string(1, c), x0 + float(k), 1, r, Look::Key, [this, c] { typeText(std::string(1, c)); });
    }
  }
  add("Delete", 8.5f, 1.5f, 2, Look::Key, [this] { eraseTyped(); });
  add("Space", 0, 4, 3, Look::Key, [this] { typeText(" "); });
  add("Restore", 4, 3, 3, Look::Go, [this] { saveTyped(); });
  add("Cancel", 7, 3, 3, Look::Stop, [this] { cancelTyped(); });
}

bool HostServices::typeCode(const std::string& utf8) {
  const std::string before = codeDraft_;
  for (unsigned char c : utf8) {
    if (codeDraft_.size() >= RecoveryCode::kTypedMax) break;
    if (std::isalpha(c)) {
      codeDraft_ += char(std::tolower(c));
    } else if (!codeDraft_.empty() && codeDraft_.back() != ' ') {
      codeDraft_ += ' ';  // spaces, commas, line breaks and a code's numbering all part words
    }
  }
  if (codeDraft_ != before) {
    if (!recoveryLine_.empty()) recoveryLine_.clear();
    showRecovery(RecoveryPage::Enter);
  }
  return true;
}

void HostServices::eraseCode() {
  if (codeDraft_.empty()) return;
  codeDraft_.pop_back();
  recoveryLine_.clear();
  showRecovery(RecoveryPage::Enter);
}

// The code typed is read; a code that does not read changes nothing and says what to look at.
void HostServices::restoreTyped() {
  if (!scores_ || scores_->restoring() == ScoresClient::Restore::Asking) return;
  const RecoveryCode::Reading r = RecoveryCode::read(codeDraft_);
  if (!r.problem.empty()) {
    recoveryLine_ = r.problem;
  } else if (!scores_->restore(r.seedHex)) {
    recoveryLine_ = scores_->restoreProblem();
  } else {
    recoveryLine_.clear();
  }
  showRecovery(RecoveryPage::Enter);
}

// What the board answered a code: its progress taken (the main page then shows), or why not.
void HostServices::restoreAnswered() {
  if (scores_->restoring() == ScoresClient::Restore::Failed) {
    recoveryLine_ = scores_->restoreProblem();
    scores_->restoreDone();
    if (panel_ == Panel::Leaderboard && tab_ == "recovery") showRecovery(recoveryPage_);
    return;
  }
  scores_->restoreDone();
  codeDraft_.clear();
  recoveryLine_.clear();
  tab_ = "device";
  takeBoardProgress();
  showNotice("Welcome back, " + scores_->name() + ": your progress is on this device now", 4.0);
}

void HostServices::hideSecrets() {
  if (panel_ == Panel::Leaderboard && tab_ == "recovery" && recoveryPage_ == RecoveryPage::Shown)
    showRecovery(RecoveryPage::Ask);
}

void HostServices::closeRecovery() {
  codeDraft_.clear();
  recoveryLine_.clear();
  tab_ = "device";
  showScores("device");
}

// The code in a file for the player to keep: downloaded where the platform downloads (the
// browser), else written beside the settings, readable by the player alone.
void HostServices::saveRecoveryFile() {
  const std::string seed = scores_ ? scores_->recoverySeed() : "";
  const std::vector<std::string> words = RecoveryCode::words(seed);
  if (words.empty()) return;
  std::string text =
      "Kobi recovery code for " + scores_->name() +
      "\n\nWhoever has these words can play as you: keep them where only you can read them.\n"
      "On a new device, open the leaderboard, then Recovery code, Enter a code, and paste these lines\n"
      "or open this file there.\n\n";
  for (size_t i = 0; i < words.size(); ++i) text += std::to_string(i + 1) + ". " + words[i] + "\n";
  const std::string name = "kobi-recovery-code.txt";
  if (setup_.download && setup_.download(name, text)) {
    recoveryLine_ = "Downloaded as " + name;
  } else if (!setup_.settings || setup_.settings->path().empty()) {
    recoveryLine_ = "This device keeps no files: write the words down";
  } else {
    const std::string path = fileBesideSettings(setup_.settings->path(), ".recovery-code.txt");
    std::string err;
    const mode_t before = ::umask(077);
    const bool ok = engine::files::replace(path, text, engine::files::Sync::now, err);
    ::umask(before);
    if (ok) ::chmod(path.c_str(), 0600);
    recoveryLine_ = ok ? "Saved in " + path : "Could not save the code in " + path + " (" + err + ")";
  }
  showRecovery(RecoveryPage::Shown);
}

}  // namespace host
