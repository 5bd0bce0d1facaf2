// The recorder: starts when the director is handed a screen, takes every input the game consumes
// with the frame it came before, and when another screen follows writes the segment to the chain
// and, for a run, to the runs' folder.
#include "recorder.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/base/files.h"
#include "input.h"

namespace host {

namespace {

using engine::Director;

// A null scene, or a screen that is not a Screen, turns into a null pointer here and counts as no
// run.
bool isRunScene(engine::Scene* scene) {
  auto* screen = dynamic_cast<Screen*>(scene ? scene->getScreen() : nullptr);
  return screen && screen->is_run();
}

// Whether `item` belongs to the running scene (not to a host panel drawn over it).
bool inRunningScene(engine::Node* item) {
  engine::Node* scene = Director::get()->getRunningScene();
  // Climbs from the item through its parents; a button whose chain ends without meeting the scene,
  // or a null item, gives false.
  for (engine::Node* n = item; n; n = n->getParent())
    if (n == scene) return true;
  return false;
}

// Phases other than 0 and 1 all count as Ended.
RunEvent::Phase phaseOf(int phase) {
  return phase == 0 ? RunEvent::Phase::Began : phase == 1 ? RunEvent::Phase::Moved : RunEvent::Phase::Ended;
}

RunEvent pointEvent(RunEvent::Kind kind, int phase, engine::Vec2 p) {
  RunEvent e;
  e.kind = kind;
  e.phase = phaseOf(phase);
  e.x = p.x;
  e.y = p.y;
  return e;
}

const unsigned kRetryFrames = 300;  // a refused recording is written again every 5 s of frames

}  // namespace

std::vector<std::string> Recorder::runFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 8 && name.compare(0, 4, "run-") == 0 && name.compare(name.size() - 4, 4, ".txt") == 0)
        names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Recorder::chainFiles(const std::string& chainFolder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(chainFolder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 8 && name.compare(0, 4, "seg-") == 0 && name.compare(name.size() - 4, 4, ".txt") == 0)
        names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Recorder::Recorder(engine::SettingsStore& settings, engine::Bridge& bridge, std::string folder)
    : settings_(settings), bridge_(bridge), folder_(std::move(folder)), seeded_(engine::runsSeeded()) {
  // Temporary files of a recorder killed mid-write.
  if (DIR* d = folder_.empty() ? nullptr : ::opendir(folder_.c_str())) {
    std::vector<std::string> beside;
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      const size_t tmp = name.find(".txt.tmp-");
      if (name.compare(0, 4, "run-") == 0 && tmp != std::string::npos) beside.push_back(name.substr(0, tmp + 4));
    }
    ::closedir(d);
    for (const auto& name : beside) engine::files::removeLeftovers(folder_ + "/" + name);
  }
  if (!folder_.empty()) {
    // The chain goes on from the last segment an earlier launch recorded.
    std::string head;
    int err = 0;
    const std::string chainFolder = chainFolderOf(folder_);
    engine::files::removeLeftovers(chainFolder + "/head.txt");
    if (engine::files::readRegular(chainFolder + "/head.txt", 200, head, err) == engine::files::Read::ok) {
      while (!head.empty() && (head.back() == '\n' || head.back() == ' ')) head.pop_back();
      if (head.size() == 64) head_ = head;
    }
    const std::vector<std::string> names = chainFiles(chainFolder);
    if (!names.empty()) {
      chained_ = std::strtoul(names.back().c_str() + 4, nullptr, 10) + 1;
      // A segment is written before the head that names it: a launch killed between the two
      // left the newest segment waiting but the head one behind, and it goes on from that segment.
      std::string newest;
      if (engine::files::readRegular(chainFolder + "/" + names.back(), Recording::kMaxBytes, newest, err) ==
          engine::files::Read::ok)
        head_ = hashOf(newest);
    }
  }
  Director* d = Director::get();
  d->setSceneObserver([this](engine::Scene* s, float fade, engine::Color3B c) { sceneStarted(s, fade, c); });
  d->setTouchObserver([this](int phase, engine::Vec2 p, int finger) {
    RunEvent e = pointEvent(RunEvent::Kind::Touch, phase, p);
    e.finger = finger;
    add(std::move(e));
  });
  bridge_.setReplyObserver([this](const std::string& json) {
    RunEvent e;
    e.kind = RunEvent::Kind::Reply;
    e.text = json;
    add(std::move(e));
  });
}

Recorder::~Recorder() {
  if (run_) end();
  if (unsaved_) writeUnsaved();  // a last try; told on stderr when the disk still refuses
  Director* d = Director::get();
  d->setSceneObserver(nullptr);
  d->setTouchObserver(nullptr);
  bridge_.setReplyObserver(nullptr);
}

void Recorder::sceneStarted(engine::Scene* scene, float fade, engine::Color3B color) {
  if (run_) end();
  // Only a run's screen that has just drawn its seeds is the start of a run.
  const unsigned long seeded = engine::runsSeeded();
  const bool fresh = seeded != seeded_;
  seeded_ = seeded;
  auto* shown = scene ? scene->getScreen() : nullptr;
  isRun_ = isRunScene(scene);
  // A run's screen not newly seeded is not a run the replay can set up again.
  if (!shown || (isRun_ && !fresh)) return;
  // Screens other than runs matter only to a player's chain.
  if (!isRun_ && (player_.empty() || folder_.empty())) return;
  Director* d = Director::get();
  Recording r;
  r.shown = shown->screenName();
  r.previous = head_;
  r.random = engine::systemRandom().state();
  r.hasRandom = true;
  r.version = gameVersion();
  r.player = player_;
  const engine::RunSeeds seeds = engine::lastRunSeeds();
  r.runSeed = seeds.run;
  r.systemSeed = seeds.system;
  r.width = d->getWinSize().width;
  r.height = d->getWinSize().height;
  r.fade = fade;
  r.fadeColor[0] = color.r;
  r.fadeColor[1] = color.g;
  r.fadeColor[2] = color.b;
  r.paused = d->isPaused();
  r.settings = settings_.all();
  aside_ = settings_.aside();
  if (isRun_ && !dailyNext_.empty()) {
    r.daily = std::move(dailyNext_);
    r.previous.clear();  // not a step of the player's chain
    dailyNext_.clear();
  }
  if (isRun_) ++started_;
  if (!d->isAnimating()) {
    // Set up while the game is in the background: the replay starts there too, or it would
    // play the frames the game stood still through.
    RunEvent away;
    away.kind = RunEvent::Kind::Background;
    r.events.push_back(away);
  }
  clock_ = SecondClock();
  limits_ = InputLimits();
  frameStart_ = elapsed_ = 0;
  frameCounted_ = false;
  if (inFrame_) {
    // Set up by the game during a frame: the rest of that frame is the run's first.
    r.steps.push_back(step_);
    elapsed_ += double(step_);
    frameCounted_ = true;
  }
  run_ = std::move(r);
}

void Recorder::add(RunEvent e) {
  if (!run_) return;
  if (run_->events.size() >= Recording::kMaxEvents) return abandon("too many inputs");
  if (e.text.size() > Recording::kMaxText) return abandon("an input too large to record");
  const size_t frames = run_->steps.size();
  const bool duringFrame = inFrame_ && frames > 0;
  e.frame = uint32_t(duringFrame ? frames - 1 : frames);
  // The same limits the server reads recordings with: a run past them would not be believed.
  std::string why;
  if (!limits_.admit(e, duringFrame ? frameStart_ : elapsed_, why)) return abandon(why);
  run_->events.push_back(std::move(e));
}

void Recorder::beforeFrame(float step) {
  inFrame_ = true;
  step_ = step;
  frameCounted_ = false;
  if (!run_) return;
  if (run_->steps.size() >= Recording::kMaxFrames) return abandon("longer than a recording may be");
  run_->steps.push_back(step);
  frameStart_ = elapsed_;
  elapsed_ += double(step);
  frameCounted_ = true;
}

void Recorder::afterFrame() {
  inFrame_ = false;
  if (run_ && frameCounted_ && clock_.advance(step_))
    run_->hashes.push_back(keyedHash(stateHash(settings_), run_->player));
  frameCounted_ = false;
  if (unsaved_ && ++framesToRetry_ >= kRetryFrames) writeUnsaved();
}

void Recorder::aim(int phase, engine::Vec2 location) { add(pointEvent(RunEvent::Kind::Aim, phase, location)); }

void Recorder::press(engine::MenuItem* item) {
  if (!item || !run_ || !inRunningScene(item)) return;  // host panels are not the game
  RunEvent e;
  e.kind = RunEvent::Kind::Press;
  e.tag = item->getTag();
  e.text = Input::nameOf(item);
  if (std::optional<ButtonRole> role = Input::roleOf(item)) e.role = role_name(*role);
  add(std::move(e));
}

void Recorder::background() {
  RunEvent e;
  e.kind = RunEvent::Kind::Background;
  add(std::move(e));
}

void Recorder::foreground() {
  RunEvent e;
  e.kind = RunEvent::Kind::Foreground;
  add(std::move(e));
}

void Recorder::away() {
  RunEvent e;
  e.kind = RunEvent::Kind::Away;
  add(std::move(e));
}

// Drops the whole run, not just its tail. With run_ empty, add() and beforeFrame() do nothing
// until sceneStarted() begins another; last_ and lastFile_ keep the previous run.
void Recorder::abandon(const std::string& why) {
  std::fprintf(stderr, "kobi: this run is no longer recorded: %s\n", why.c_str());
  run_.reset();
}

void Recorder::chain(const std::string& bytes) {
  head_ = hashOf(bytes);
  if (player_.empty() || folder_.empty()) return;
  const std::string chainFolder = chainFolderOf(folder_);
  std::string err;
  char name[40];
  std::snprintf(name, sizeof name, "seg-%012lu.txt", chained_++);
  if (!engine::files::makeFolders(chainFolder) ||
      !engine::files::replace(chainFolder + "/" + name, bytes, engine::files::Sync::soon, err) ||
      !engine::files::replace(chainFolder + "/head.txt", head_ + "\n", engine::files::Sync::soon, err)) {
    tell("The progress of this screen cannot be kept in " + chainFolder + (err.empty() ? "" : " (" + err + ")") +
         "; the board will not take the runs after it");
    return;
  }
  std::vector<std::string> kept = chainFiles(chainFolder);
  for (size_t i = 0; i + kChainKept < kept.size(); ++i) ::unlink((chainFolder + "/" + kept[i]).c_str());
}

void Recorder::adopt(const std::string& head) {
  run_.reset();
  head_ = head;
  if (folder_.empty()) return;
  const std::string chainFolder = chainFolderOf(folder_);
  for (const std::string& name : chainFiles(chainFolder)) ::unlink((chainFolder + "/" + name).c_str());
  std::string err;
  if (engine::files::makeFolders(chainFolder))
    engine::files::replace(chainFolder + "/head.txt", head_ + "\n", engine::files::Sync::soon, err);
}

void Recorder::end() {
  Recording segment = std::move(*run_);
  run_.reset();
  const std::string bytes = writeRecording(segment);
  if (bytes.size() <= Recording::kMaxBytes && !aside_) chain(bytes);
  if (!isRun_) return;
  last_ = std::move(segment);
  lastBytes_ = bytes;
  lastFile_.clear();
  ++ended_;
  unsaved_ = false;  // a newer run takes the place of one the disk refused
  lastDistance_ = settings_.getInt("distance");
  if (!folder_.empty() && !write(lastBytes_, lastDistance_)) {
    unsaved_ = true;
    framesToRetry_ = 0;
  }
}

void Recorder::writeUnsaved() {
  framesToRetry_ = 0;
  if (write(lastBytes_, lastDistance_)) {
    unsaved_ = false;
    std::fprintf(stderr, "kobi: the run's recording is kept now\n");
  }
}

void Recorder::tell(const std::string& line) {
  if (line == notice_ && unsaved_) return;  // told once while the same failure goes on
  std::fprintf(stderr, "kobi: %s\n", line.c_str());
  notice_ = line;
  ++notices_;
}

std::optional<long long> Recorder::distanceOf(const std::string& name) {
  // "run-T-P-N-<metres>m.txt"; names written before the distance was added have none.
  const std::string tail = "m.txt";
  if (name.size() < 4 + tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return std::nullopt;
  const size_t end = name.size() - tail.size(), dash = name.rfind('-', end);
  if (dash == std::string::npos || dash + 1 == end || end - dash > 10) return std::nullopt;
  const std::string digits = name.substr(dash + 1, end - dash - 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(digits);
}

bool Recorder::write(const std::string& data, int distance) {
  if (data.size() > Recording::kMaxBytes) {
    std::fprintf(stderr, "kobi: the run's recording is too large to keep (%zu bytes)\n", data.size());
    return true;  // nothing to try again
  }
  if (!engine::files::makeFolders(folder_)) {
    tell("Cannot create " + folder_ + "; the run's recording is kept in memory and tried again");
    return false;
  }
  char name[64];
  // The distance the run reached ends the name, so this device's board finds its runs unread.
  std::snprintf(name, sizeof name, "run-%010lld-%05d-%03u-%dm.txt", static_cast<long long>(std::time(nullptr)),
                int(::getpid() % 100000), written_++ % 1000, std::max(0, distance));
  const std::string path = folder_ + "/" + name;
  std::string err;
  if (!engine::files::replace(path, data, engine::files::Sync::soon, err)) {
    tell("The run's recording cannot be kept in " + folder_ + " (" + err + "); it is kept in memory and tried again");
    return false;
  }
  lastFile_ = path;
  std::vector<std::string> kept = runFiles(folder_);
  // The oldest go once the new one is on the disk, so a power cut cannot take both.
  for (size_t i = 0; i + kKept < kept.size(); ++i) engine::files::removeAfterSyncs(folder_ + "/" + kept[i]);
  return true;
}

}  // namespace host
