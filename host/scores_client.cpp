// The player's side of the shared board.
#include "scores_client.h"

#include <dirent.h>
#include <jansson.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/base/files.h"
#include "recorder.h"

namespace host {
namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

const double kCheckEvery = 2.0;     // seconds between asking after runs being verified
const double kRetryFirst = 5.0;     // seconds before the first retry; doubled up to kRetryMost
const double kRetryMost = 300.0;

// Text that is not JSON gives a null pointer. Jansson's getters accept null, so the helpers below
// then read 0 or an empty string and callers need no separate check.
Json parse(const std::string& text) { return Json(json_loads(text.c_str(), 0, nullptr), json_decref); }

// json_dumps returns a malloc'd string that the caller owns, hence the copy and the free. A failed
// dump comes back as an empty string.
std::string dumped(json_t* j) {
  char* text = json_dumps(j, JSON_COMPACT);
  std::string out = text ? text : "";
  free(text);
  return out;
}

long long integer(json_t* obj, const char* key) { return json_integer_value(json_object_get(obj, key)); }
std::string string(json_t* obj, const char* key) {
  const char* s = json_string_value(json_object_get(obj, key));
  return s ? s : "";
}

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

// The queue's files, oldest first (their names begin with the time they were made).
std::vector<std::string> queueFiles(const std::string& folder) {
  // A folder that cannot be opened gives an empty list, the same as an empty queue.
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) out.push_back(n);
    }
    closedir(d);
  }
  // readdir promises no order. The zero-padded time at the front of each name makes the
  // alphabetical order the order in time.
  std::sort(out.begin(), out.end());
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

// Reads the player's file, or makes it when there is none. enabled_ is set near the end, so each
// early return leaves the client disabled, and submit() and tick() then send nothing.
void ScoresClient::loadPlayer() {
  const std::string path = folder_ + "/player.txt";
  std::string text;
  int errNo = 0;
  auto read = engine::files::readRegular(path, 4096, text, errNo);
  for (size_t at = 0; read == engine::files::Read::ok && at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Split at the first space, so a name may itself contain spaces. Lines without a space or with
    // an unknown first word are skipped.
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string k = line.substr(0, space), v = line.substr(space + 1);
    if (k == "key") key_ = v;
    else if (k == "secret") secret_ = v;
    else if (k == "name") name_ = v;
  }
  if (read == engine::files::Read::ok && (key_.size() != 64 || secret_.size() != 128)) {
    std::fprintf(stderr, "host: the player's key in %s cannot be read; scores are not sent\n", path.c_str());
    return;  // never replaced: it is who the player is on the board
  }
  if (read != engine::files::Read::ok && read != engine::files::Read::missing) {
    std::fprintf(stderr, "host: cannot read %s; scores are not sent\n", path.c_str());
    return;
  }
  // A new pair is made for a missing file alone; a file that exists but fails to read has already
  // returned above. The pair must be on disk before the client is enabled, or runs would be signed
  // with a key that is gone at the next launch.
  if (read == engine::files::Read::missing) {
    if (!platform_.makeKeyPair(key_, secret_)) return;  // this platform cannot sign
    name_ = defaultName(key_);
    if (!savePlayer()) return;
  }
  if (name_.empty()) name_ = defaultName(key_);
  enabled_ = true;
  engine::files::makeFolders(folder_ + "/queue");
  // Runs left from an earlier launch are sent first.
  for (const auto& f : queueFiles(folder_ + "/queue")) {
    std::string body;
    engine::files::readRegular(folder_ + "/queue/" + f, 16u << 20, body, errNo);
    Json j = parse(body);
    // Added oldest first, like the queue itself, because sent() takes the first entry still
    // "queued". A body that cannot be parsed shows distance 0.
    own_.push_back(OwnRun{"queued", "", 0, integer(json_object_get(j.get(), "claim"), "distance"), 0});
  }
}

bool ScoresClient::savePlayer() {
  const std::string path = folder_ + "/player.txt";
  std::string err;
  // The secret key is the player's identity: readable by the player alone.
  if (!engine::files::makeFolders(folder_) ||
      !engine::files::replace(path, "key " + key_ + "\nsecret " + secret_ + "\nname " + name_ + "\n", engine::files::Sync::now, err)) {
    std::fprintf(stderr, "host: cannot keep the player's key in %s (%s)\n", path.c_str(), err.c_str());
    return false;
  }
  chmod(path.c_str(), 0600);
  return true;
}

// Drops control bytes and outer spaces and cuts to kNameMax bytes: "  Ann\n " becomes "Ann". A
// newline must not get through, as both player.txt and the signed text give the name one line. The
// unsigned cast keeps UTF-8 bytes above 0x7f from counting as control characters.
bool ScoresClient::setName(const std::string& name) {
  std::string clean;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && clean.size() < kNameMax && !(clean.empty() && c == ' '))
      clean += c;
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  if (!enabled_ || clean.empty()) return false;
  // The old name returns if saving fails, so memory and file agree. Runs already queued keep the
  // name they were signed with.
  const std::string before = name_;
  name_ = clean;
  if (savePlayer()) return true;
  name_ = before;
  return false;
}

size_t ScoresClient::queued() const { return queueFiles(folder_ + "/queue").size(); }

void ScoresClient::submit(const std::string& recording, long long distance, long long score) {
  if (!enabled_) return;
  const std::string hash = platform_.sha256Hex(recording);
  // The recording enters the signed text through its hash. The name, distance and score here must
  // be the ones packed into the body below, or the signature would not match the claim.
  const std::string text = signedRunText(key_, name_, distance, score, hash);
  const std::string signature = platform_.sign(secret_, text);
  if (hash.empty() || signature.empty()) {
    std::fprintf(stderr, "host: cannot sign the run; it is not sent\n");
    return;
  }
  // The "I" format reads a json_int_t from the variable arguments, so the casts are required. The
  // recording is raw bytes, which a JSON string cannot hold, hence base64.
  Json body(json_pack("{s:{s:s,s:s},s:{s:I,s:I},s:s,s:s}", "player", "key", key_.c_str(), "name", name_.c_str(),
                      "claim", "distance", json_int_t(distance), "score", json_int_t(score), "recording",
                      base64(recording).c_str(), "signature", signature.c_str()),
            json_decref);
  // Named by the time in microseconds, so the queue goes oldest first, and by the whole hash.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%017lld",
                (long long)std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count());
  std::string err, file = folder_ + "/queue/" + stamp + "-" + hash + ".json";
  // Durable before anything is sent: a run is never lost to a crash or a lost connection.
  if (!engine::files::replace(file, dumped(body.get()), engine::files::Sync::now, err)) {
    std::fprintf(stderr, "host: cannot queue the run (%s); it is not sent\n", err.c_str());
    return;
  }
  own_.push_back(OwnRun{"queued", "", 0, distance, 0});
  // Cancels any retry wait, so the next tick() tries the queue at once unless a request is still
  // open.
  nextSend_ = now_;
  tell();
}

void ScoresClient::watch(const Recorder& recorder, const engine::SettingsStore& settings) {
  recorder_ = &recorder;
  settings_ = &settings;
}

// Remembers which file was the recorder's last at this moment. The reported run is still being
// recorded, so tick() waits for a different last file before it submits. A second report before
// then replaces the first.
void ScoresClient::reportScore(long long score) {
  if (!recorder_) return;
  reported_ = score;
  reportedDuring_ = recorder_->lastFile();
}

void ScoresClient::tick(double seconds) {
  now_ += seconds;
  platform_.pollRequests();
  if (!enabled_) return;
  // The reported run's recording is finished when the recorder has a new last run.
  if (reported_ >= 0 && recorder_ && !recorder_->recording() && recorder_->last() &&
      recorder_->lastFile() != reportedDuring_) {
    submit(writeRecording(*recorder_->last()), settings_->getInt("distance"), reported_);
    reported_ = -1;
  }
  if (!sending_ && now_ >= nextSend_) send();
  if (!checking_ && now_ >= nextCheck_) {
    nextCheck_ = now_ + kCheckEvery;
    // The first run still "checking" is asked after, at most once every kCheckEvery seconds; later
    // ones wait until it is decided.
    for (auto& run : own_)
      if (run.state == "checking") {
        check(run);
        break;  // one at a time
      }
  }
}

// Sends the oldest file and leaves it on disk until sent() has seen the answer, so a lost answer
// leads to the same body being sent again.
void ScoresClient::send() {
  auto files = queueFiles(folder_ + "/queue");
  if (files.empty()) return;
  std::string file = folder_ + "/queue/" + files.front(), body;
  int errNo = 0;
  if (engine::files::readRegular(file, 16u << 20, body, errNo) != engine::files::Read::ok) {
    std::string movedAs;
    engine::files::moveAside(file, movedAs);  // kept, out of the queue's way
    return;
  }
  // Set before the request starts, so that an answer delivered during the call itself would still
  // clear it. The callback copies the path because the local is gone by the time a later answer
  // comes.
  sending_ = true;
  bool started = platform_.httpRequest(base_ + "v1/runs", body, [this, file](const Platform::HttpAnswer& a) {
    sending_ = false;
    sent(file, a);
  });
  if (!started) {
    sending_ = false;
    nextSend_ = now_ + kRetryMost;
  }
}

void ScoresClient::sent(const std::string& file, const Platform::HttpAnswer& a) {
  Json reply = parse(a.body);
  auto own = std::find_if(own_.begin(), own_.end(), [](const OwnRun& r) { return r.state == "queued"; });
  // A 409 counts as taken when it names the run's id; without one it falls through to the retry
  // branch.
  if (a.status == 202 || (a.status == 409 && integer(reply.get(), "id") > 0)) {
    // Taken (or taken before, when an answer was lost): out of the queue, never sent again.
    std::remove(file.c_str());
    if (own != own_.end()) {
      own->state = "checking";
      own->id = integer(reply.get(), "id");
    }
    failures_ = 0;
    nextSend_ = now_;
  } else if (a.status == 400 || a.status == 401 || a.status == 413) {
    // The server will never take it: kept aside for the player, not sent again.
    engine::files::makeFolders(folder_ + "/refused");
    std::rename(file.c_str(), (folder_ + "/refused/" + file.substr(file.rfind('/') + 1)).c_str());
    if (own != own_.end()) {
      own->state = "rejected";
      own->reason = string(reply.get(), "error");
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

void ScoresClient::check(OwnRun& run) {
  checking_ = true;
  // The id is captured rather than the reference: submit() may grow own_ before the answer comes,
  // which would leave the reference dangling.
  long long id = run.id;
  bool started = platform_.httpRequest(base_ + "v1/runs/" + std::to_string(id), "", [this, id](const Platform::HttpAnswer& a) {
    checking_ = false;
    // The run stays "checking", so a later tick() asks again. A "pending" status has the same
    // effect.
    if (a.status != 200) return;
    Json reply = parse(a.body);
    std::string status = string(reply.get(), "status");
    for (auto& r : own_) {
      if (r.id != id || status == "pending") continue;
      r.state = status;
      r.reason = string(reply.get(), "reason");
      r.rank = integer(reply.get(), "rank");
      r.distance = integer(reply.get(), "distance");
      // A verified run changes the boards the player has looked at: they are asked again.
      if (status == "verified")
        for (auto& [which, board] : boards_)
          if (board.state != Board::State::Empty) load(which);
      tell();
    }
  });
  if (!started) checking_ = false;
}

void ScoresClient::load(const std::string& which) {
  Board& b = boards_[which];
  if (!enabled_) {
    b.state = Board::State::Failed;
    b.error = "the shared board cannot be reached from here";
    return;
  }
  b.state = Board::State::Loading;
  // "around" is not a board of its own: it is the "all" board asked for with the player's key.
  std::string path = which == "around" ? "v1/boards/all?limit=10&around=" + key_ : "v1/boards/" + which + "?limit=10";
  bool started = platform_.httpRequest(base_ + path, "", [this, which](const Platform::HttpAnswer& a) {
    Board& b = boards_[which];
    Json reply = parse(a.body);
    json_t* entries = json_object_get(reply.get(), "entries");
    // A 200 answer without an entries array also counts as a failure. The old entries are cleared
    // further down, after this test, so a failed reload keeps them.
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
                                levelsText(json_object_get(e, "levels")), json_is_true(json_object_get(e, "verified")),
                                string(e, "key") == key_});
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

}  // namespace host
