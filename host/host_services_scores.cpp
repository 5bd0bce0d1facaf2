// The leaderboard panel with the shared online board: its tabs' rules (this device's list, today,
// this week, all time and the page around the player), the name box's typing and taking another
// device's progress when the board offers it; how they look is board_panel.cpp's.
#include "AppDelegate.h"
#include "host_services.h"
#include "scores_client.h"

namespace host {

// The board's progress replaces this device's, and the game starts again from the main page,
// whose segment is the first to follow the board's.
void HostServices::takeBoardProgress() {
  engine::Director* d = engine::Director::get();
  if (!scores_ || !scores_->takeOffer(d->settings())) return;
  closePanel();
  d->replaceScene(AppDelegate::scene_for("Main_page"), 0, engine::Color3B(0, 0, 0));
  showNotice("The board's progress is yours on this device now", 3.0);
}

void HostServices::setScores(ScoresClient* scores) {
  scores_ = scores;
  if (scores_)
    scores_->changed = [this] {
      const auto restore = scores_->restoring();
      if (restore == ScoresClient::Restore::Ready || restore == ScoresClient::Restore::Failed) return restoreAnswered();
      if (panel_ == Panel::Leaderboard && tab_ != "device") showScores(tab_);
    };
}

namespace {

// The byte length of the UTF-8 sequence that starts `s` at `at`, or 0 when it is broken.
size_t sequenceAt(const std::string& s, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  // The lead byte's high bits give the length: 0xe2 >> 4 is 0xe, so three bytes. A continuation
  // byte such as 0x80 matches none of them and gives 0.
  const size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  // Catches a sequence cut off by the end of the text, before the loop below reads past it.
  if (n == 0 || at + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[at + i]) & 0xc0) != 0x80) return 0;
  return n;
}

}  // namespace

bool HostServices::typeText(const std::string& utf8) {
  if (!typing()) return false;
  if (tab_ == "recovery") return typeCode(utf8);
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
  if (typing() && tab_ == "recovery") return eraseCode();
  if (!typing() || nameDraft_.empty()) return;
  size_t end = nameDraft_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(nameDraft_[end]) & 0xc0) == 0x80) --end;  // a whole character
  nameDraft_.erase(end);
  if (nameDraft_.empty() && shift_ == Shift::Off) shift_ = Shift::Once;  // a name starts with a capital
  showScores("name");
}

void HostServices::saveTyped() {
  if (typing() && tab_ == "recovery") return restoreTyped();
  if (!typing()) return;
  if (!scores_->setName(nameDraft_)) showNotice("That name cannot be kept", 2.0);
  cancelTyped();
}

void HostServices::cancelTyped() {
  if (typing() && tab_ == "recovery") return showRecovery(RecoveryPage::Menu);
  if (!typing()) return;
  nameDraft_.clear();
  shift_ = Shift::Off;
  // Back to the tab the box was opened from; an online board shows the new name once reloaded.
  tab_ = nameFrom_;
  if (tab_ != "device") scores_->load(tab_);
  showScores(tab_);
}

}  // namespace host
