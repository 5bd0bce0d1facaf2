// The player's side of the shared board.
#include "scores_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include <unistd.h>

#include "engine/base/files.h"
#include "recorder.h"
#include "scores_json.h"

namespace host {
namespace {

using namespace scores_json;

const double kCheckEvery = 2.0;     // seconds between asking after runs being verified
const double kRetryFirst = 5.0;     // seconds before the first retry; doubled up to kRetryMost
const double kRetryMost = 300.0;
const double kSaveAgain = 5.0;      // seconds between writing again queue entries the disk refused

// A level that is missing or below 1 is shown as 1: {"gun":3} becomes "cannon 1  gun 3  car 1
// rocket 1".
std::string levelsText(json_t* levels) {
  std::string out;
  for (const char* k : {"cannon", "gun", "car", "rocket"}) {
    if (!out.empty()) out += "  ";
    out += std::string(k) + " " + std::to_string(std::max<long long>(1, integer(levels, k)));
  }
  return out;
}

// What a board entry's run started with besides its levels: the coins it began with and the
// continues it paid for (a rich start shows, even where the board cannot tell how it was come by).
std::string startText(json_t* entry) {
  std::string out = std::to_string(integer(entry, "start_coins")) + " coins";
  const long long continues = integer(entry, "continues");
  if (continues > 0) out += "  " + std::to_string(continues) + (continues == 1 ? " continue" : " continues");
  return out;
}

}  // namespace

std::string ScoresClient::base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char matters: where char is signed, a byte above 0x7f would be
    // sign-extended and spoil the other bits. Three bytes fill 24 bits, read out as four groups of
    // six. "Ma" gives 0x4D6100, so the groups 19, 22 and 4, then padding: "TWE=".
    unsigned n = unsigned((unsigned char)bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= unsigned((unsigned char)bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= unsigned((unsigned char)bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::string ScoresClient::defaultName(const std::string& keyHex) {
  // The first six hex digits, reduced to 1000..9999: a key starting "00ffff" is 65535, and 65535 %
  // 9000 = 2535 gives "Driver 3535". Different keys can share a name.
  unsigned long n = std::strtoul(keyHex.substr(0, 6).c_str(), nullptr, 16);
  return "Driver " + std::to_string(1000 + n % 9000);
}

ScoresClient::ScoresClient(std::string baseUrl, std::string folder, Platform& platform)
    : base_(std::move(baseUrl)), folder_(std::move(folder)), platform_(platform) {
  // Request paths are appended as "v1/...", so the base has to end in a slash.
  if (!base_.empty() && base_.back() != '/') base_ += '/';
  loadPlayer();
}

ScoresClient::~ScoresClient() {
  if (unsaved_.empty()) return;
  saveUnsaved();
  if (!unsaved_.empty())
    std::fprintf(stderr, "host: %zu runs for the shared board could not be kept on disk and are lost\n", unsaved_.size());
}

size_t ScoresClient::queued() const { return waiting().size(); }

// The queue's entries, oldest first: the files on disk and those the disk refused.
std::vector<std::string> ScoresClient::waiting() const {
  std::vector<std::string> names = jsonFiles(folder_ + "/queue");
  for (const auto& [name, body] : unsaved_)
    if (!std::binary_search(names.begin(), names.end(), name)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScoresClient::entryName(const std::string& hash) {
  // Named by the time in microseconds, so the queue goes oldest first, and by the whole hash.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%017lld",
                (long long)std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count());
  return std::string(stamp) + "-" + hash + ".json";
}

void ScoresClient::submit(const std::string& recording, long long distance, long long score) {
  if (!enabled_ && !holding_) return;
  const std::string hash = platform_.sha256Hex(recording);
  if (hash.empty()) {
    std::fprintf(stderr, "host: cannot hash the run; it is not sent\n");
    return;
  }
  const std::string name = entryName(hash);
  if (!enabled_) return hold(name, hash, distance, score, base64(recording));
  // The play since the last run sent goes with it, so that the server can replay the progress
  // the run starts from.
  std::vector<std::string> segments, taken;
  // A daily challenge's run is no step of the chain: the segments wait for the next run.
  const bool daily = recording.find("\ndaily ") < std::min<size_t>(recording.size(), 2048);
  if (!daily) takeChain(recording, segments, taken);
  const std::string body = signedBody(hash, distance, score, base64(recording), segments);
  if (body.empty()) {
    std::fprintf(stderr, "host: cannot sign the run; it is not sent\n");
    return;
  }
  own_.push_back(OwnRun{"queued", "", 0, distance, 0, 0, name, daily});
  // Durable before anything is sent: a run is never lost to a crash or a lost connection.
  if (!queueFile(name, body)) {
    unsaved_[name] = body;
    nextSave_ = now_ + kSaveAgain;
  }
  // The segments are in the queue's entry now (or in memory, written again until it is).
  const std::string chainFolder = recorder_ ? Recorder::chainFolderOf(recorder_->folder()) : "";
  for (const std::string& file : taken) ::unlink((chainFolder + "/" + file).c_str());
  nextSend_ = now_;
  tell();
}

void ScoresClient::takeChain(const std::string& run, std::vector<std::string>& segments,
                             std::vector<std::string>& taken) const {
  if (!recorder_ || recorder_->folder().empty()) return;
  const std::string folder = Recorder::chainFolderOf(recorder_->folder());
  const std::string runHash = hashOf(run);
  size_t bytes = 0;
  for (const std::string& file : Recorder::chainFiles(folder)) {
    std::string segment;
    int errNo = 0;
    if (engine::files::readRegular(folder + "/" + file, Recording::kMaxBytes, segment, errNo) != engine::files::Read::ok)
      continue;
    taken.push_back(file);
    if (hashOf(segment) == runHash) return;  // the run itself: what came before it goes with it
    if (segments.size() >= kChainPerRun || bytes + segment.size() > kChainBytesPerRun) continue;
    bytes += segment.size();
    segments.push_back(std::move(segment));
  }
}

std::string ScoresClient::signedBody(const std::string& hash, long long distance, long long score,
                                     const std::string& recording64, const std::vector<std::string>& segments) {
  const std::string signature =
      platform_.sign(secret_, signedRunText(key_, name_, distance, score, hash, segmentsDigest(segments)));
  if (signature.empty()) return "";
  Json body(json_pack("{s:{s:s,s:s},s:{s:I,s:I},s:s,s:s}", "player", "key", key_.c_str(), "name", name_.c_str(),
                      "claim", "distance", json_int_t(distance), "score", json_int_t(score), "recording",
                      recording64.c_str(), "signature", signature.c_str()),
            json_decref);
  if (!segments.empty()) {
    json_t* list = json_array();
    for (const std::string& segment : segments) json_array_append_new(list, json_string(base64(segment).c_str()));
    json_object_set_new(body.get(), "segments", list);
  }
  return dumped(body.get());
}

bool ScoresClient::queueFile(const std::string& name, const std::string& body) {
  std::string err;
  if (engine::files::makeFolders(folder_ + "/queue") &&
      engine::files::replace(folder_ + "/queue/" + name, body, engine::files::Sync::now, err))
    return true;
  if (err.empty()) err = "the folder cannot be made";
  tellPlayer("Your run could not be kept for the shared board (" + err + "); the game tries again and sends it meanwhile");
  return false;
}

// Queue entries the disk refused are written again now and then; until then they are sent from memory.
void ScoresClient::saveUnsaved() {
  nextSave_ = now_ + kSaveAgain;
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    std::string err;
    if (!engine::files::makeFolders(folder_ + "/queue") ||
        !engine::files::replace(folder_ + "/queue/" + it->first, it->second, engine::files::Sync::now, err))
      return;
    std::fprintf(stderr, "host: a run waiting for the shared board is kept on disk now\n");
    it = unsaved_.erase(it);
  }
}

void ScoresClient::watch(Recorder& recorder, const engine::SettingsStore& settings) {
  recorder_ = &recorder;
  settings_ = &settings;
  recover(recorder.folder());
  // A key brought from another device, with none of its play here: the board's progress is offered.
  if (enabled_ && !madeKey_ && recorder.chainHead().empty() && Recorder::runFiles(recorder.folder()).empty())
    askProgress();
}

void ScoresClient::tick(double seconds) {
  now_ += seconds;
  platform_.pollRequests();
  if (!enabled_ && !holding_) return;
  // The reported run's recording is finished when the recorder ends its next run; a new run
  // begun before that one ended (the run was not recorded to its end) takes the claim away.
  if (reported_ >= 0 && recorder_) {
    if (recorder_->ended() != reportedEnded_ && recorder_->last()) {
      submit(recorder_->lastBytes(), reportedDistance_, reported_);
      reported_ = -1;
      forgetClaim();
    } else if (recorder_->started() != reportedStarted_ && recorder_->ended() == reportedEnded_) {
      reported_ = -1;
      forgetClaim();
    }
  }
  if (!enabled_) return;
  if (!unsaved_.empty() && now_ >= nextSave_) saveUnsaved();
  if (!sending_ && now_ >= nextSend_) send();
  // A new name goes once the runs queued under the old one are sent, which would bring it back.
  if (boardName_ != name_ && !renaming_ && !sending_ && now_ >= nextRename_ && waiting().empty()) sendName();
  if (!checking_ && now_ >= nextCheck_) {
    nextCheck_ = now_ + kCheckEvery;
    for (auto& run : own_)
      if (run.state == "checking") {
        check(run);
        break;  // one at a time
      }
  }
}

void ScoresClient::send() {
  std::string name, body;
  for (const auto& next : waiting()) {
    auto memory = unsaved_.find(next);
    if (memory != unsaved_.end()) {
      body = memory->second;
    } else {
      int errNo = 0;
      const std::string file = folder_ + "/queue/" + next;
      if (engine::files::readRegular(file, 16u << 20, body, errNo) != engine::files::Read::ok) {
        std::string movedAs;
        engine::files::moveAside(file, movedAs);  // kept, out of the queue's way
        continue;
      }
    }
    // Only a whole submission is sent: an empty or damaged entry (cut short by a power cut)
    // would be refused for ever and hold every run behind it.
    Json parsed = parse(body);
    if (json_is_object(parsed.get()) && json_is_string(json_object_get(parsed.get(), "recording"))) {
      name = next;
      break;
    }
    setAside(next, "not a whole submission");
  }
  if (name.empty()) return;
  sending_ = true;
  bool started = platform_.httpRequest(base_ + "v1/runs", body, [this, name](const Platform::HttpAnswer& a) {
    sending_ = false;
    sent(name, a);
  });
  if (!started) {
    sending_ = false;
    nextSend_ = now_ + kRetryMost;
  }
}

// An entry the server will never take: kept in "refused/" for the player, out of the queue.
void ScoresClient::setAside(const std::string& name, const std::string& why) {
  std::fprintf(stderr, "host: a run waiting for the shared board is set aside (%s): %s/refused/%s\n", why.c_str(),
               folder_.c_str(), name.c_str());
  engine::files::makeFolders(folder_ + "/refused");
  const std::string to = folder_ + "/refused/" + name;
  auto memory = unsaved_.find(name);
  if (memory != unsaved_.end()) {
    std::string err;
    engine::files::replace(to, memory->second, engine::files::Sync::soon, err);
    unsaved_.erase(memory);
  } else {
    std::rename((folder_ + "/queue/" + name).c_str(), to.c_str());
  }
}

void ScoresClient::sent(const std::string& name, const Platform::HttpAnswer& a) {
  Json reply = parse(a.body);
  auto own = std::find_if(own_.begin(), own_.end(), [&](const OwnRun& r) { return r.entry == name; });
  if (a.status == 202 || (a.status == 409 && integer(reply.get(), "id") > 0)) {
    // Taken (or taken before, when an answer was lost): out of the queue, never sent again.
    std::remove((folder_ + "/queue/" + name).c_str());
    unsaved_.erase(name);
    if (own != own_.end()) {
      own->state = "checking";
      own->id = integer(reply.get(), "id");
      own->entry.clear();
    }
    failures_ = 0;
    nextSend_ = now_;
  } else if (a.status == 400 || a.status == 401 || a.status == 413) {
    // The server will never take it: kept aside for the player, not sent again.
    setAside(name, string(reply.get(), "error"));
    if (own != own_.end()) {
      own->state = "rejected";
      own->reason = string(reply.get(), "error");
      own->entry.clear();
    }
    nextSend_ = now_;
  } else {
    // Offline, the server down or busy: tried again later, sooner when it said so.
    failures_ = std::min(failures_ + 1, 10);
    double wait = std::min(kRetryMost, kRetryFirst * double(1 << (failures_ - 1)));
    nextSend_ = now_ + wait;
    if (a.status == 0)
      std::fprintf(stderr, "host: the scores server did not answer (%s); the run waits\n", a.error.c_str());
  }
  tell();
}

void ScoresClient::sendName() {
  const long long at = (long long)std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string name = name_;
  const std::string signature = platform_.sign(secret_, signedNameText(key_, name, at));
  if (signature.empty()) return;
  Json body(json_pack("{s:s,s:I,s:s}", "name", name.c_str(), "at", json_int_t(at), "signature", signature.c_str()),
            json_decref);
  renaming_ = true;
  const bool started = platform_.httpRequest(
      base_ + "v1/players/" + key_ + "/name", dumped(body.get()), [this, name](const Platform::HttpAnswer& a) {
        renaming_ = false;
        if (a.status == 0 || a.status == 429 || a.status >= 500) {
          nextRename_ = now_ + kRetryMost / 10;  // offline or busy: tried again in a while
          return;
        }
        // Taken, or refused for good (a player with no run yet gets the name with the first).
        if (a.status != 200 && a.status != 404)
          std::fprintf(stderr, "host: the scores server did not take the new name (%d); it goes with the next run\n",
                       a.status);
        boardName_ = name;
        savePlayer();
        tell();
      });
  if (!started) {
    renaming_ = false;
    nextRename_ = now_ + kRetryMost;
  }
}

void ScoresClient::check(OwnRun& run) {
  checking_ = true;
  long long id = run.id;
  bool started = platform_.httpRequest(base_ + "v1/runs/" + std::to_string(id), "", [this, id](const Platform::HttpAnswer& a) {
    checking_ = false;
    if (a.status != 200) return;
    Json reply = parse(a.body);
    std::string status = string(reply.get(), "status");
    if (status == "pending") return;
    for (auto& r : own_) {
      if (r.id != id) continue;
      r.state = status;
      r.reason = string(reply.get(), "reason");
      r.distance = integer(reply.get(), "distance");
      // Another device's play holds the board (or this device's has a gap): its progress is offered.
      if (status == "rejected" && (r.reason.find("another device of this player's") != std::string::npos ||
                                   r.reason.find("a gap in the chain") != std::string::npos))
        askProgress();
      // A verified run changes the boards the player has looked at: they are asked again.
      if (status == "verified") {
        askBest(id);
        for (auto& [which, board] : boards_)
          if (board.state != Board::State::Empty) load(which);
      }
      tell();
    }
  });
  if (!started) checking_ = false;
}

void ScoresClient::askProgress() {
  if (asking_ || offer_) return;
  const long long at = (long long)std::time(nullptr);
  const std::string signature = platform_.sign(secret_, signedProgressText(key_, at));
  if (signature.empty()) return;
  Json body(json_pack("{s:I,s:s}", "at", json_int_t(at), "signature", signature.c_str()), json_decref);
  asking_ = true;
  const std::string key = key_;
  const bool started = platform_.httpRequest(base_ + "v1/players/" + key_ + "/progress", dumped(body.get()),
                                             [this, key](const Platform::HttpAnswer& a) {
                                               asking_ = false;
                                               Offer o;
                                               // Not for a key a recovery code replaced meanwhile.
                                               if (a.status != 200 || key != key_ || !readOffer(a.body, o)) return;
                                               offer_ = std::move(o);
                                               tell();
                                             });
  if (!started) asking_ = false;
}

bool ScoresClient::readOffer(const std::string& body, Offer& offer) {
  Json reply = parse(body);
  json_t* progress = json_object_get(reply.get(), "progress");
  offer = Offer{string(reply.get(), "head"), {}};
  if (!json_is_object(progress) || offer.head.size() != 64) return false;
  const char* key;
  json_t* value;
  json_object_foreach(progress, key, value) {
    if (json_is_integer(value)) offer.progress[key] = int(json_integer_value(value));
  }
  return true;
}

bool ScoresClient::takeOffer(engine::SettingsStore& settings) {
  if (!offer_) return false;
  for (const auto& [key, value] : offer_->progress) settings.setInt(key, value);
  // What this device keeps and the board's progress does not (a key it never had) goes: the
  // settings are then exactly the board's, as the next segment's replay starts from them.
  for (const auto& [key, value] : settings.all())
    if (!offer_->progress.count(key)) settings.remove(key);
  settings.flush();
  if (recorder_) recorder_->adopt(offer_->head);
  offer_.reset();
  tell();
  return true;
}

// The board keeps one entry a player, their best run: a verified run's place is that entry's,
// which is this run's own only when the run reached the best distance.
void ScoresClient::askBest(long long id) {
  platform_.httpRequest(base_ + "v1/players/" + key_, "", [this, id](const Platform::HttpAnswer& a) {
    if (a.status != 200) return;
    Json reply = parse(a.body);
    for (auto& r : own_)
      if (r.id == id) {
        json_t* all = json_object_get(json_object_get(reply.get(), "best"), r.daily ? "daily" : "all");
        if (!json_is_object(all)) continue;
        r.bestRank = integer(all, "rank");
        r.bestDistance = integer(all, "distance");
      }
    tell();
  });
}

void ScoresClient::load(const std::string& which) {
  Board& b = boards_[which];
  if (!enabled_) {
    b.state = Board::State::Failed;
    b.error = "the shared board cannot be reached from here";
    return;
  }
  b.state = Board::State::Loading;
  std::string path = which == "around"  ? "v1/boards/all?limit=10&around=" + key_
                     : which == "daily" ? "v1/boards/daily?limit=10&around=" + key_
                                        : "v1/boards/" + which + "?limit=10";
  bool started = platform_.httpRequest(base_ + path, "", [this, which](const Platform::HttpAnswer& a) {
    Board& b = boards_[which];
    Json reply = parse(a.body);
    json_t* entries = json_object_get(reply.get(), "entries");
    if (a.status != 200 || !json_is_array(entries)) {
      b.state = Board::State::Failed;
      b.error = a.status == 0 ? "the scores server cannot be reached" : "the scores server refused: " +
                                                                            string(reply.get(), "error");
      return tell();
    }
    b.entries.clear();
    size_t i;
    json_t* e;
    json_array_foreach(entries, i, e) {
      b.entries.push_back(Entry{integer(e, "rank"), integer(e, "distance"), string(e, "name"),
                                levelsText(json_object_get(e, "levels")), startText(e),
                                json_is_true(json_object_get(e, "verified")), string(e, "key") == key_,
                                integer(e, "id")});
    }
    b.total = integer(reply.get(), "total");
    b.state = Board::State::Loaded;
    tell();
  });
  if (!started) {
    b.state = Board::State::Failed;
    b.error = "the shared board cannot be reached from here";
  }
}

void ScoresClient::fetchRecording(long long id, Fetched done) {
  if (!enabled_ || id <= 0) return done("", "the shared board cannot be reached from here");
  const std::string url = base_ + "v1/runs/" + std::to_string(id) + "/recording";
  if (!platform_.httpRequest(url, "", [done](const Platform::HttpAnswer& a) {
        if (a.status == 200) return done(a.body, "");
        if (a.status == 0) return done("", "the scores server cannot be reached");
        Json reply = parse(a.body);
        const std::string why = string(reply.get(), "error");
        done("", why.empty() ? "the scores server answered " + std::to_string(a.status) : why);
      }))
    done("", "the shared board cannot be reached from here");
}

}  // namespace host
