// The replayer: a fresh director with the settings in memory, the run's screen set up as it
// was, each frame's inputs applied before the frame, and what the run earned, spent and scored.
#include "replay.h"

#include <jansson.h>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "AppDelegate.h"
#include "store/CoinPurchases.h"
#include "run/GameScene.h"
#include "automation.h"
#include "engine/base/files.h"
#include "input.h"

namespace host {

namespace {

using engine::Director;

// ---- Picture sizes from file headers ---------------------------------------------------------

uint32_t bigEndian(const unsigned char* p, int bytes) {
  // The first byte ends up highest: with two bytes 0x01 0x2C, v goes 1, then 256 + 44 = 300. Four
  // bytes fill v exactly, so `bytes` must not exceed 4.
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Width and height from a PNG's header or a JPEG's frame marker; false for anything else.
bool pictureSize(const std::string& data, int& width, int& height) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The signature takes 8 bytes and the first chunk's length and type 8 more, so the width starts
  // at byte 16, the height at 20, and 24 bytes are enough.
  if (n >= 24 && std::equal(kPng, kPng + 8, p)) {
    width = int(bigEndian(p + 16, 4));
    height = int(bigEndian(p + 20, 4));
    // A size with its top bit set turns negative as an int and is refused here along with zero.
    return width > 0 && height > 0;
  }
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) return false;
    const unsigned char marker = p[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // The length counts its own two bytes but not the two of the marker, hence the 2 + length
    // below: a segment at 2 with length 16 puts the next marker at 20.
    const size_t length = bigEndian(p + i + 2, 2);
    // The three markers left out lie in the same range but carry tables or are reserved, so their
    // bytes are no picture size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The size ends at byte i + 8, past what the loop's own check of four bytes covers.
      if (i + 9 > n) return false;
      // JPEG stores the height before the width, the other way round from PNG.
      height = int(bigEndian(p + i + 5, 2));
      width = int(bigEndian(p + i + 7, 2));
      return width > 0 && height > 0;
    }
    if (length < 2) return false;
    i += 2 + length;
  }
  return false;
}

// Sizes stay the same for the life of the process (the server replays many runs).
std::mutex gSizesMutex;
// The map is built on first use and handed out by reference, so a caller must hold gSizesMutex for
// as long as it uses the map or an iterator into it. A size of 0 by 0 marks a picture that could
// not be read.
std::map<std::string, std::pair<int, int>>& knownSizes() {
  static std::map<std::string, std::pair<int, int>> sizes;
  return sizes;
}

// ---- Hashing -----------------------------------------------------------------------------------

struct Fnv {
  // 64-bit FNV-1a: each byte is xored in, then the sum is multiplied by the prime. The order of
  // calls is part of the result, so moving, adding or dropping one changes the hashes that
  // recordings are compared with.
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ull;
    }
  }
  void text(const std::string& s) {
    bytes(s.data(), s.size());
    bytes("", 1);  // a separator, so that "ab"+"c" and "a"+"bc" differ
  }
  void number(uint64_t v) {
    // Bytes are taken lowest first by shifting, so the hash does not depend on the machine's byte
    // order.
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    bytes(b, 8);
  }
};

std::string hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The first visible, enabled button of the running scene with this tag and name.
engine::MenuItem* findButton(engine::Node* n, int tag, const std::string& name) {
  // An invisible node hides its whole subtree from the search, so a button under a hidden panel is
  // not found even if it is visible itself.
  if (!n || !n->isVisible()) return nullptr;
  if (auto* item = dynamic_cast<engine::MenuItem*>(n)) {
    // An item that does not match is not the end of its branch: its children are still searched,
    // depth first in child order.
    if (item->isEnabled() && item->getTag() == tag && Input::nameOf(item) == name) return item;
  }
  for (const auto& c : n->getChildren())
    if (engine::MenuItem* found = findButton(c.get(), tag, name)) return found;
  return nullptr;
}

}  // namespace

double threadCpuSeconds() {
  // Processor time of the calling thread alone: sleeping and other threads' work do not count.
  // Only the difference of two readings taken on the same thread means something.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- MeasuringGraphics ---------------------------------------------------------------------------

engine::Ptr<engine::Texture> MeasuringGraphics::loadTexture(const std::string& name) {
  int known[2] = {0, 0};
  // The caller's own table of sizes goes first; what it knows needs no file and is not put in the
  // shared map.
  if (sizes_ && sizes_(name, known[0], known[1])) return engine::make<engine::Texture>(name, known[0], known[1]);
  const std::string path = resources_ + "/" + name;
  {
    // The lock covers the lookup and, further down, the store, but not the file read between them.
    // Two threads may therefore read the same picture at once; both store the same answer.
    std::lock_guard<std::mutex> lock(gSizesMutex);
    auto it = knownSizes().find(path);
    if (it != knownSizes().end()) {
      if (it->second.first <= 0) return nullptr;
      return engine::make<engine::Texture>(name, it->second.first, it->second.second);
    }
  }
  std::ifstream in(path, std::ios::binary);
  std::string data;
  // A file that does not open leaves the data empty, which pictureSize refuses, so a missing
  // picture is remembered as unreadable too and not tried again.
  if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int w = 0, h = 0;
  const bool ok = pictureSize(data, w, h);
  std::lock_guard<std::mutex> lock(gSizesMutex);
  knownSizes()[path] = ok ? std::make_pair(w, h) : std::make_pair(0, 0);
  if (!ok) return nullptr;
  return engine::make<engine::Texture>(name, w, h);
}

engine::Ptr<engine::Texture> MeasuringGraphics::renderText(const std::string&, float size, const std::string& text) {
  // No font is used: each byte counts as half the text size, rounded. Five letters at size 20 give
  // int(50 + 0.5) = 50 wide and 20 high. A letter of several UTF-8 bytes counts once for each
  // byte.
  const int width = int(0.5f * size * float(text.size()) + 0.5f);
  return engine::make<engine::Texture>("", width, int(size + 0.5f));
}

// ---- State hash -----------------------------------------------------------------------------------

uint64_t stateHash(const engine::SettingsStore& settings) {
  // Fed in a fixed order: screen name, pause flag, the run's state and timers, settings, random
  // generator. Two games hash alike only when all of these agree, so a replay that drifts shows up
  // even where the screen would look the same.
  Fnv f;
  Director* d = Director::get();
  engine::Layer* screen = d->getRunningScreen();
  // Only the run's own screen counts: the one before it (still fading out while the game was in
  // the background) is an empty stand-in in a replay, and the one after it is no part of the run.
  auto* game = dynamic_cast<Screen*>(screen);
  if (game && !game->is_run()) game = nullptr;
  f.text(game ? screen->screenName() : "");
  f.number(d->isPaused() ? 1 : 0);
  if (game) {
    json_t* state = screenState(*game);
    // Sorted keys and compact form make the text depend on the values alone, not on the order in
    // which the state was put together.
    char* text = state ? json_dumps(state, JSON_SORT_KEYS | JSON_COMPACT) : nullptr;
    f.text(text ? text : "");
    std::free(text);
    json_decref(state);
    // When each of its timers fires next: what spawns, refills and counts the distance.
    for (const engine::TimerInfo& t : screen->scheduledTimers()) {
      f.text(t.name);
      uint64_t bits = 0;
      static_assert(sizeof(double) == sizeof(bits));
      // The double's exact bits are hashed, not a rounded number, so the smallest drift in a timer
      // changes the hash.
      std::memcpy(&bits, &t.elapsed, sizeof bits);
      f.number(bits);
    }
  }
  for (const auto& kv : settings.all()) {
    f.text(kv.first);
    // Going through 32 bits keeps a negative value from being sign-extended: -1 is hashed as
    // 4294967295.
    f.number(uint64_t(uint32_t(kv.second)));
  }
  // The generator's state tells apart two runs that look equal now but have drawn a different
  // number of times and would part later.
  f.number(engine::systemRandom().state());
  return f.h;
}

uint64_t keyedHash(uint64_t state, const std::string& player) {
  // The player goes in before the state, so equal states of two players give different hashes and
  // one player's list does not fit another's run.
  Fnv f;
  f.text(player);
  f.number(state);
  return f.h;
}

// ---- Replayer -----------------------------------------------------------------------------------------

Replayer::Replayer(const Recording& recording, engine::Graphics& graphics, engine::Audio& audio)
    : r_(recording), graphics_(graphics), audio_(audio), settings_(recording.settings) {
  outcome_.version = recording.version;
}

Replayer::~Replayer() {
  // The director holds pointers to this object's settings, bridge and config, and an observer that
  // captures `this`. The destructor's body runs before the members are destroyed, so the director
  // lets go of them first.
  Director::reset();
  engine::setRunSeeds(std::nullopt);
}

void Replayer::start() {
  // The order below matters: services and window size must be in place before the app and the
  // scene are created, since setting up a screen may use them.
  Director::reset();
  Director* d = Director::get();
  engine::Services s;
  s.graphics = &graphics_;
  s.audio = &audio_;
  s.settings = &settings_;
  s.bridge = &bridge_;
  s.config = &config_;
  d->setServices(s);
  d->setWinSize(engine::Size(r_.width, r_.height));
  app_ = std::make_unique<AppDelegate>("GameScene");
  // As the launch does: a coin pack's credit that arrived during the run is paid on replay too.
  CoinPurchases::install();
  if (r_.paused) d->pause();
  const bool run = r_.shown == "GameScene";
  // A run draws both seeds as it is set up; any other screen goes on with the system source as it was.
  if (run) engine::setRunSeeds(engine::RunSeeds{r_.runSeed, r_.systemSeed});
  if (!run && r_.hasRandom) engine::systemRandom().restore(r_.random);
  engine::Ptr<engine::Scene> scene = AppDelegate::scene_for(r_.shown);
  if (!scene) {
    // The seeds are global, so this early way out has to clear them too, or the next scene set up
    // would take them.
    engine::setRunSeeds(std::nullopt);
    fail("the recording plays a screen this game does not have (\"" + r_.shown + "\")");
    return;
  }
  if (r_.fade > 0) {
    // The screen before the run is not part of it: an empty scene fades out instead.
    d->runWithScene(engine::Scene::create());
    d->replaceScene(scene, r_.fade, engine::Color3B(r_.fadeColor[0], r_.fadeColor[1], r_.fadeColor[2]));
  } else {
    d->runWithScene(scene);
  }
  engine::setRunSeeds(std::nullopt);
  // The recorder's segment ends when the director is handed another screen; so does the replay's,
  // with the settings as they were then: where the next segment starts.
  d->setSceneObserver([this](engine::Scene*, float, engine::Color3B) {
    // Only the first hand-over is kept: later ones must not overwrite the settings the next
    // segment starts from.
    if (!ended_) outcome_.endSettings = settings_.all();
    ended_ = true;
  });
  cpuStart_ = threadCpuSeconds();
  // The starting points for watch(): coins the player already had, or that setting up the screen
  // changed, count neither as earned nor as spent.
  coins_ = settings_.getInt("coins");
  saveCoins_ = settings_.getInt("save_coins");
  watch();
}

// Events may still be waiting when this turns true, those recorded after the last frame; finish()
// applies them.
bool Replayer::finished() const { return failed_ || ended_ || frame_ >= r_.steps.size(); }

void Replayer::fail(std::string why) {
  // The first reason stands; whatever goes wrong after it is likely a consequence.
  if (failed_) return;
  failed_ = true;
  outcome_.error = std::move(why);
}

bool Replayer::goesOnAfterTheEnd() {
  // Ending is fine when nothing is left to play. With 100 steps, a run that ends in the last one
  // has frame_ at 100 and passes; with 120 steps the same end is a failure.
  if (!ended_ || (event_ >= r_.events.size() && frame_ >= r_.steps.size())) return false;
  fail("frame " + std::to_string(frame_) + ": the run ended here, and the recording goes on after it");
  return true;
}

bool Replayer::overBudget() {
  // A limit of zero or less means no limit, and the clock is then not read.
  if (cpuSeconds_ <= 0 || threadCpuSeconds() - cpuStart_ <= cpuSeconds_) return false;
  outcome_.overBudget = true;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", cpuSeconds_);
  fail("frame " + std::to_string(frame_) + ": the replay took more than " + text + " s of processor time");
  return true;
}

void Replayer::apply(const RunEvent& e) {
  Director* d = Director::get();
  switch (e.kind) {
    case RunEvent::Kind::Touch: {
      const engine::Vec2 p{e.x, e.y};
      if (e.phase == RunEvent::Phase::Began)
        d->touchBegan(p, e.finger);
      else if (e.phase == RunEvent::Phase::Moved)
        d->touchMoved(p, e.finger);
      else
        d->touchEnded(p, e.finger);
      break;
    }
    case RunEvent::Kind::Aim: {
      // The Ptr keeps the screen alive while its handler runs, even if the handler replaces it.
      // Aim goes straight to the screen, where Touch goes through the director with its finger.
      engine::Ptr<engine::Layer> screen = d->getRunningScreen();
      if (!screen) break;
      const engine::Touch t{engine::Vec2{e.x, e.y}};
      if (e.phase == RunEvent::Phase::Began)
        screen->onTouchBegan(t);
      else if (e.phase == RunEvent::Phase::Moved)
        screen->onTouchMoved(t);
      else
        screen->onTouchEnded(t);
      break;
    }
    case RunEvent::Kind::Press: {
      engine::MenuItem* item = findButton(d->getRunningScene(), e.tag, e.text);
      if (!item) {
        fail("frame " + std::to_string(e.frame) + ": no button \"" + e.text + "\" (tag " + std::to_string(e.tag) +
             ") to press; the recording does not fit this game");
        return;
      }
      const std::optional<ButtonRole> role = Input::roleOf(item);
      // The role is compared only when the recording names one; otherwise tag and name are enough.
      if (!e.role.empty() && (!role || e.role != role_name(*role))) {
        fail("frame " + std::to_string(e.frame) + ": the button \"" + e.text + "\" is not for " + e.role +
             " here; the recording does not fit this game");
        return;
      }
      // Held for the length of the call, because a button's action may remove the button from the
      // scene.
      engine::Ptr<engine::MenuItem> keep = item;
      keep->activate();
      break;
    }
    case RunEvent::Kind::Reply:
      bridge_.postReply(e.text);
      // Posting only queues the coins' cause: step() reads this flag to tell which frame's gain
      // came from a reply.
      replied_ = true;
      break;
    case RunEvent::Kind::Background: app_->applicationDidEnterBackground(); break;
    case RunEvent::Kind::Foreground: app_->applicationWillEnterForeground(); break;
    case RunEvent::Kind::Away: app_->applicationLostFocus(); break;
  }
  watch();
}

void Replayer::watch() {
  // Compared after each event and each frame, so gains and costs do not cancel out across them:
  // 100, then 70, then 90 coins is 30 spent and 20 earned, not 10 spent. Changes within one frame
  // are still seen as their net sum.
  const int coins = settings_.getInt("coins");
  if (coins > coins_) outcome_.coinsEarned += coins - coins_;
  if (coins < coins_) outcome_.coinsSpent += coins_ - coins;
  coins_ = coins;
  // A paid continue raises the price of the next one.
  const int price = settings_.getInt("save_coins");
  if (price > saveCoins_) ++outcome_.continues;
  // Followed downwards as well, so that after the price drops back the next rise counts as a
  // continue again.
  saveCoins_ = price;
  for (const std::string& sent : bridge_.takeSent()) {
    std::string name, error;
    engine::Dictionary params;
    if (!engine::Bridge::decode(sent, name, params, error) || name != "report_score") continue;
    char* end = nullptr;
    const std::string& text = params["score"];
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "120" is taken, "120m" is ignored. A later report replaces
    // an earlier one.
    if (!text.empty() && end && *end == '\0') outcome_.score = v;
  }
}

bool Replayer::step() {
  if (finished()) return false;
  // An event marked with frame 5 is applied after five frames have been played and before the
  // sixth, in recorded order. This has to match how the recorder numbers them, or inputs land a
  // frame off.
  while (event_ < r_.events.size() && r_.events[event_].frame <= frame_ && !failed_) {
    apply(r_.events[event_++]);
    if (goesOnAfterTheEnd()) return false;
  }
  if (failed_) return false;
  // Looked at on frames 0, 16, 32 and so on, so a replay can go over its limit by the cost of up
  // to 16 frames before it is stopped.
  if (frame_ % 16 == 0 && overBudget()) return false;
  if (progress_ && frame_ % 1024 == 0) progress_();
  // frame_ moves on before the frame is played, so from here on it is the number of frames played,
  // and finish() reports it as such.
  const float dt = r_.steps[frame_++];
  const bool endedBefore = ended_;
  // Coins gained in the frame that hands the game its replies (a coin pack's store answer, a
  // share reward) are the outside world's word, not play: counted apart.
  const int coinsBefore = settings_.getInt("coins");
  const bool replied = replied_;
  replied_ = false;
  Director::get()->mainLoop(dt);
  // The same gain also reaches coinsEarned through watch() below, so credited is a part of that
  // sum and not an amount beside it.
  if (replied && settings_.getInt("coins") > coinsBefore) outcome_.credited += settings_.getInt("coins") - coinsBefore;
  settings_.endFrame();
  // The recorded sound calls are taken out each frame and dropped, so they do not pile up over a
  // long run.
  if (auto* rec = dynamic_cast<engine::RecordingAudio*>(&audio_)) rec->takeCalls();
  watch();
  // The recorder stops in the frame that hands over the screen: that frame's hash is not taken.
  const bool second = clock_.advance(dt);
  if (second && !(ended_ && !endedBefore)) outcome_.hashes.push_back(keyedHash(stateHash(settings_), r_.player));
  if (goesOnAfterTheEnd()) return false;
  return true;
}

ReplayOutcome Replayer::finish() {
  // What was recorded after the last frame is applied with no frame following it, so it counts in
  // the coins and the final hash.
  while (!failed_ && event_ < r_.events.size()) {
    apply(r_.events[event_++]);
    goesOnAfterTheEnd();
  }
  ReplayOutcome out = outcome_;
  out.frames = frame_;
  // A failed outcome keeps the error, the frames and the sums so far, but gets no distance, final
  // hash or comparison.
  if (failed_) {
    out.ok = false;
    return out;
  }
  out.ok = true;
  out.ended = ended_;
  if (!ended_) out.endSettings = settings_.all();  // the game was closed during it
  out.distance = settings_.getInt("distance");
  out.hash = stateHash(settings_);
  // Stays unset when the recording carries no hashes, which outcomeJson writes as null. The lists
  // are compared whole, so one hash too few is a mismatch as well.
  if (!r_.hashes.empty()) out.matchesRecording = r_.hashes == out.hashes;
  return out;
}

// ---- One call ------------------------------------------------------------------------------------------

bool loadRecording(const std::string& path, Recording& out, std::string& error) {
  std::string bytes;
  int err = 0;
  switch (engine::files::readRegular(path, Recording::kMaxBytes, bytes, err)) {
    case engine::files::Read::ok: break;
    case engine::files::Read::missing: error = "no recording at " + path; return false;
    case engine::files::Read::tooLarge:
      error = "larger than " + std::to_string(Recording::kMaxBytes) + " bytes: not a recording";
      return false;
    case engine::files::Read::special: error = path + " is not a regular file"; return false;
    default: error = "cannot read " + path + " (" + std::strerror(err) + ")"; return false;
  }
  std::string why;
  if (!parseRecording(bytes, out, why)) {
    error = "not a valid recording: " + why;
    return false;
  }
  // `out` is already filled at this point, so a caller must go by the return value and not by what
  // it finds there.
  if (out.version != gameVersion()) {
    error = "recorded by game version " + out.version + "; this is " + gameVersion();
    return false;
  }
  return true;
}

ReplayOutcome replay(const Recording& recording, const ReplayOptions& options) {
  // Checked here as well, for a recording that did not come through loadRecording; anyVersion
  // lifts it.
  if (!options.anyVersion && recording.version != gameVersion()) {
    ReplayOutcome out;
    out.version = recording.version;
    out.error = "recorded by game version " + recording.version + "; this is " + gameVersion();
    return out;
  }
  // Graphics and audio are declared before the replayer, which refers to them, so they are
  // destroyed after it.
  MeasuringGraphics graphics(options.resources, options.sizes);
  engine::RecordingAudio audio;
  Replayer replayer(recording, graphics, audio);
  replayer.limit(options.cpuSeconds, options.progress);
  replayer.start();
  while (replayer.step()) {
  }
  return replayer.finish();
}

std::map<std::string, int> settingsAsSetUp(const Recording& segment, const std::map<std::string, int>& from,
                                           const ReplayOptions& options) {
  // A copy of the segment with other starting settings and nothing to play: only its set-up is
  // run, and the settings it leaves are returned. No step() is called, so no frame passes.
  Recording r = segment;
  r.settings = from;
  r.steps.clear();
  r.events.clear();
  r.hashes.clear();
  MeasuringGraphics graphics(options.resources, options.sizes);
  engine::RecordingAudio audio;
  Replayer replayer(r, graphics, audio);
  replayer.start();
  return replayer.settings().all();
}

std::string outcomeJson(const ReplayOutcome& o) {
  json_t* j = json_object();
  json_object_set_new(j, "ok", json_boolean(o.ok));
  if (!o.ok) {
    json_object_set_new(j, "error", json_string(o.error.c_str()));
  } else {
    json_object_set_new(j, "version", json_string(o.version.c_str()));
    json_object_set_new(j, "distance", json_integer(o.distance));
    json_object_set_new(j, "score", o.score ? json_integer(*o.score) : json_null());
    json_object_set_new(j, "coins_earned", json_integer(o.coinsEarned));
    json_object_set_new(j, "coins_spent", json_integer(o.coinsSpent));
    json_object_set_new(j, "continues", json_integer(o.continues));
    json_object_set_new(j, "frames", json_integer(json_int_t(o.frames)));
    json_t* list = json_array();
    // Hashes are written as 16 hex digits, since many JSON readers keep numbers as doubles and
    // would round a 64-bit value.
    for (uint64_t h : o.hashes) json_array_append_new(list, json_string(hex(h).c_str()));
    json_object_set_new(j, "hashes", list);
    json_object_set_new(j, "hash", json_string(hex(o.hash).c_str()));
    json_object_set_new(j, "matches_recording", o.matchesRecording ? json_boolean(*o.matchesRecording) : json_null());
  }
  char* text = json_dumps(j, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_PRESERVE_ORDER);
  // json_dumps returns null on failure; the caller then still gets valid JSON that says so.
  std::string out = text ? text : "{\"ok\":false,\"error\":\"the outcome cannot be written\"}";
  std::free(text);
  json_decref(j);
  return out;
}

}  // namespace host
