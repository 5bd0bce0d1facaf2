// Watching recorded runs from the leaderboard panel: a board run fetched from the server, or one
// of this device's kept runs; the viewer takes the screen and gives the panel back when it closes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/base/files.h"
#include "host_services.h"
#include "recorder.h"
#include "scores_client.h"

namespace host {

using engine::Director;

void HostServices::watchRecording(const std::string& bytes) {
  if (viewer_) return;
  Recording run;
  std::string why;
  if (!parseRecording(bytes, run, why)) {
    std::fprintf(stderr, "host: the run cannot be watched: %s\n", why.c_str());
    return showNotice("This run cannot be watched: it is damaged", 4.0);
  }
  const std::string refused = Viewer::refusal(run);
  if (!refused.empty()) return showNotice(refused, 4.0);
  // The panel it was opened from, to come back to.
  watchFrom_ = panel_ == Panel::Leaderboard && scores_ && scores_->enabled() ? tab_ : "local";
  if (panelNode_) panelNode_->removeFromParent();
  panelNode_ = nullptr;
  panel_ = Panel::None;
  buttons_.clear();
  rowPicks_.clear();
  held_ = nullptr;
  // The player's sound setting is read, never written: the watched run keeps its own settings.
  const bool muted = setup_.settings && setup_.settings->getInt("sound_on") != 1;
  Director::get()->setOverlay(nullptr);  // the overlay moves over to the watched run's director
  viewer_ = std::make_unique<Viewer>(std::move(run), muted);
  refreshOverlay();
  showWatchControls();
}

void HostServices::watchRun(long long id) {
  if (!scores_ || viewer_) return;
  fetching_ = id;
  showNotice("Fetching the run\xe2\x80\xa6", 20.0);
  scores_->fetchRecording(id, [this, id](const std::string& bytes, const std::string& error) {
    // Only while the board it was asked from still shows and waits for this run.
    if (fetching_ != id || panel_ != Panel::Leaderboard) return;
    fetching_ = 0;
    showNotice("", 0);
    if (!error.empty()) {
      std::string said = error;
      if (!said.empty()) said[0] = char(std::toupper(static_cast<unsigned char>(said[0])));
      return showNotice(said, 4.0);
    }
    watchRecording(bytes);
  });
}

void HostServices::watchFile(const std::string& path) {
  std::string bytes;
  int err = 0;
  if (engine::files::readRegular(path, Recording::kMaxBytes, bytes, err) != engine::files::Read::ok)
    return showNotice("This run is no longer kept on this device", 4.0);
  watchRecording(bytes);
}

void HostServices::watchFrame() {
  if (!viewer_) return;
  viewer_->frame();
  updateWatchControls();
}

void HostServices::setWatchSpeed(int speed) {
  if (!viewer_) return;
  viewer_->setSpeed(speed);
  showWatchControls();
}

void HostServices::toggleWatchPause() {
  if (!viewer_ || viewer_->over()) return;
  viewer_->setPaused(!viewer_->paused());
  showWatchControls();
}

void HostServices::pauseWatching() {
  if (!viewer_ || viewer_->over() || viewer_->paused()) return;
  viewer_->setPaused(true);
  showWatchControls();
}

void HostServices::stopWatching() {
  if (!viewer_) return;
  if (panelNode_) panelNode_->removeFromParent();
  panelNode_ = nullptr;
  panel_ = Panel::None;
  buttons_.clear();
  held_ = nullptr;
  watchShown_ = {};
  viewer_.reset();  // the player's director is back, the overlay off both
  refreshOverlay();
  if (watchFrom_ == "local")
    showLeaderboard();
  else
    showScores(watchFrom_);
}

std::vector<std::string> HostServices::deviceRunFiles() const {
  // One file a distance on the board: the newest run that reached it.
  std::vector<std::string> out(leaderboard_.best().size());
  if (setup_.runsFolder.empty()) return out;
  std::map<long long, std::string> newest;
  for (const std::string& name : Recorder::runFiles(setup_.runsFolder))
    if (auto d = Recorder::distanceOf(name)) newest[*d] = setup_.runsFolder + "/" + name;
  for (size_t i = 0; i < out.size(); ++i) {
    auto it = newest.find(leaderboard_.best()[i]);
    if (it == newest.end()) continue;
    out[i] = it->second;
    newest.erase(it);  // two equal distances do not show one run twice
  }
  return out;
}

void HostServices::pick(const std::string& what) {
  if (picked_ == what) return watchPicked();  // a picked row tapped again plays it
  picked_ = what;
  if (panel_ == Panel::Leaderboard) scores_ && scores_->enabled() ? showScores(tab_) : showLeaderboard();
}

void HostServices::watchPicked() {
  const std::string what = picked_;
  if (what.compare(0, 4, "run:") == 0) return watchRun(std::atoll(what.c_str() + 4));
  if (what.compare(0, 5, "file:") == 0) return watchFile(what.substr(5));
}

}  // namespace host
