// The shared board's files beside the settings: the player's key and name ("player.txt",
// readable by the player alone), the runs held unsigned while that file cannot be used, the
// claim of the run being finished, and what a killed game left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/base/files.h"
#include "host_config.h"
#include "recorder.h"
#include "scores_client.h"
#include "scores_json.h"

namespace host {
namespace {

using namespace scores_json;

const size_t kMaxEntry = 16u << 20;  // one queued or held run, base64 recording included
const size_t kHeldKept = 50;         // unsigned runs kept while the key cannot be used, newest

// Removes the temporary files a killed write left in `folder` beside files whose names end
// with `suffix` ("<name><suffix>.tmp-PID-N").
void removeLeftoversIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> beside;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      const size_t tmp = name.rfind(suffix + ".tmp-");
      if (tmp != std::string::npos) beside.push_back(name.substr(0, tmp + suffix.size()));
    }
    ::closedir(d);
  }
  for (const auto& name : beside) engine::files::removeLeftovers(folder + "/" + name);
}

// Where a symlink points, as written in it ("" when `path` is no symlink).
std::string linkTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return "";
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : "";
}

bool platformCanHash(Platform& platform) { return !platform.sha256Hex("kobi").empty(); }

}  // namespace

void ScoresClient::tellPlayer(const std::string& line) {
  std::fprintf(stderr, "host: %s\n", line.c_str());
  notice_ = line;
  ++notices_;
}

void ScoresClient::loadPlayer() {
  // The folder holds the player's secret key: nothing in it is for other users.
  if (engine::files::makeFolders(folder_)) ::chmod(folder_.c_str(), 0700);
  removeLeftovers();
  const std::string path = folder_ + "/player.txt";
  const std::string target = linkTarget(path);
  struct stat st;
  if (!target.empty() && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // A new key would be a new player on the boards: the one the link points to is waited for.
    holding_ = platformCanHash(platform_);
    tellPlayer("The player file " + path + " points to " + target +
               ", which is not there; scores are not sent until it is back (a new key would make you a new "
               "player on the boards)");
    return;
  }
  std::string text;
  int errNo = 0;
  const auto read = engine::files::readRegular(path, 4096, text, errNo);
  for (size_t at = 0; read == engine::files::Read::ok && at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string k = line.substr(0, space), v = line.substr(space + 1);
    if (k == "key")
      key_ = v;
    else if (k == "secret")
      secret_ = v;
    else if (k == "name")
      name_ = v;
    else if (k == "board_name")
      boardName_ = v;
  }
  if (read == engine::files::Read::ok && (key_.size() != 64 || secret_.size() != 128)) {
    holding_ = platformCanHash(platform_);  // never replaced: it is who the player is on the board
    tellPlayer("The player file " + path +
               " is damaged (its key cannot be read); scores are not sent. Your runs are kept and sent once "
               "it is restored");
    return;
  }
  if (read != engine::files::Read::ok && read != engine::files::Read::missing) {
    holding_ = platformCanHash(platform_);
    tellPlayer("The player file " + path + " cannot be read" +
               (errNo ? std::string(" (") + std::strerror(errNo) + ")" : "") +
               "; scores are not sent. Your runs are kept and sent once it can be read");
    return;
  }
  if (read == engine::files::Read::missing) {
    if (!platform_.makeKeyPair(key_, secret_)) return;  // this platform cannot sign
    madeKey_ = true;
    name_ = defaultName(key_);
    boardName_ = name_;
    if (!savePlayer()) return;
  }
  if (name_.empty()) name_ = defaultName(key_);
  if (boardName_.empty()) boardName_ = name_;  // written before names were sent on their own
  enabled_ = true;
  engine::files::makeFolders(folder_ + "/queue");
  signHeldRuns();
  // Runs left from an earlier launch are sent first.
  for (const auto& f : jsonFiles(folder_ + "/queue")) {
    std::string body;
    engine::files::readRegular(folder_ + "/queue/" + f, kMaxEntry, body, errNo);
    Json j = parse(body);
    if (json_is_object(json_object_get(j.get(), "claim")))
      own_.push_back(
          OwnRun{"queued", "", 0, integer(json_object_get(j.get(), "claim"), "distance"), 0, 0, f});
  }
}

void ScoresClient::removeLeftovers() {
  engine::files::removeLeftovers(folder_ + "/player.txt");
  engine::files::removeLeftovers(folder_ + "/claim.txt");
  for (const char* sub : {"/queue", "/held", "/refused"}) removeLeftoversIn(folder_ + sub, ".json");
}

bool ScoresClient::savePlayer() {
  // A player file that is a link is written where it points: the link and its file stay one.
  const std::string path = linkedFile(folder_ + "/player.txt");
  std::string err;
  // The secret key is the player's identity: readable by the player alone from the moment its
  // file is made (the temporary file included), not only once it is in place.
  bool ok = engine::files::makeFolders(engine::files::folderOf(path));
  if (ok) {
    const mode_t before = ::umask(077);
    ok = engine::files::replace(
        path, "key " + key_ + "\nsecret " + secret_ + "\nname " + name_ + "\nboard_name " + boardName_ + "\n",
        engine::files::Sync::now, err);
    ::umask(before);
  }
  if (!ok) {
    tellPlayer("Cannot keep the player file " + path + " (" + (err.empty() ? "no folder" : err) + ")");
    return false;
  }
  ::chmod(path.c_str(), 0600);  // one written by an older version
  return true;
}

bool ScoresClient::setName(const std::string& name) {
  std::string clean;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && clean.size() < kNameMax &&
        !(clean.empty() && c == ' '))
      clean += c;
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  if (!enabled_ || clean.empty()) return false;
  const std::string before = name_;
  name_ = clean;
  if (savePlayer()) return true;
  name_ = before;
  return false;
}

// ---- Runs held while the player's file cannot be used ----------------------------------------

void ScoresClient::hold(const std::string& name, const std::string& hash, long long distance, long long score,
                        const std::string& recording64) {
  Json held(json_pack("{s:{s:I,s:I},s:s,s:s}", "claim", "distance", json_int_t(distance), "score",
                      json_int_t(score), "hash", hash.c_str(), "recording", recording64.c_str()),
            json_decref);
  std::string err;
  if (!engine::files::makeFolders(folder_ + "/held") ||
      !engine::files::replace(folder_ + "/held/" + name, dumped(held.get()), engine::files::Sync::now, err)) {
    tellPlayer("Your run could not be kept for the shared board (" + (err.empty() ? "no folder" : err) + ")");
    return;
  }
  std::vector<std::string> all = jsonFiles(folder_ + "/held");
  for (size_t i = 0; i + kHeldKept < all.size(); ++i) ::unlink((folder_ + "/held/" + all[i]).c_str());
}

void ScoresClient::signHeldRuns() {
  for (const auto& name : jsonFiles(folder_ + "/held")) {
    const std::string file = folder_ + "/held/" + name;
    std::string text;
    int errNo = 0;
    if (engine::files::readRegular(file, kMaxEntry, text, errNo) != engine::files::Read::ok) continue;
    Json held = parse(text);
    json_t* claim = json_object_get(held.get(), "claim");
    const std::string hash = string(held.get(), "hash"), recording64 = string(held.get(), "recording");
    const std::string body =
        hash.empty() || recording64.empty()
            ? ""
            : signedBody(hash, integer(claim, "distance"), integer(claim, "score"), recording64);
    if (body.empty()) {
      std::string movedAs;
      engine::files::moveAside(file, movedAs);  // damaged: kept, never signed
      continue;
    }
    std::string err;
    if (!engine::files::replace(folder_ + "/queue/" + name, body, engine::files::Sync::now, err)) return;
    ::unlink(file.c_str());
  }
}

// ---- The run being finished ------------------------------------------------------------------

void ScoresClient::reportScore(long long score) {
  if (!recorder_ || (!enabled_ && !holding_)) return;
  reported_ = score;
  reportedDistance_ = settings_->getInt("distance");  // as the run ended, whatever the settings hold later
  reportedEnded_ = recorder_->ended();
  reportedStarted_ = recorder_->started();
  // Kept on disk until the run is queued: a game killed between its recording and its queue
  // entry queues the run at the next launch.
  const std::vector<std::string> before = Recorder::runFiles(recorder_->folder());
  const std::string text = "score " + std::to_string(score) + "\ndistance " +
                           std::to_string(settings_->getInt("distance")) + "\nafter " +
                           (before.empty() ? "-" : before.back()) + "\n";
  std::string err;
  if (!engine::files::replace(folder_ + "/claim.txt", text, engine::files::Sync::now, err))
    std::fprintf(stderr, "host: cannot keep the run's claim in %s (%s)\n", folder_.c_str(), err.c_str());
}

void ScoresClient::forgetClaim() { ::unlink((folder_ + "/claim.txt").c_str()); }

bool ScoresClient::knownRun(const std::string& hash) const {
  const std::string tail = "-" + hash + ".json";
  for (const char* sub : {"/queue", "/held", "/refused"})
    for (const auto& name : jsonFiles(folder_ + sub))
      if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        return true;
  for (const auto& [name, body] : unsaved_)
    if (name.find(tail) != std::string::npos) return true;
  return false;
}

void ScoresClient::recover(const std::string& runsFolder) {
  std::string text;
  int errNo = 0;
  if (engine::files::readRegular(folder_ + "/claim.txt", 4096, text, errNo) != engine::files::Read::ok)
    return;
  long long score = -1, distance = -1;
  std::string after;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string k = line.substr(0, space), v = line.substr(space + 1);
    const bool number = !v.empty() && v.size() < 12 && v.find_first_not_of("0123456789") == std::string::npos;
    if (k == "score" && number)
      score = std::stoll(v);
    else if (k == "distance" && number)
      distance = std::stoll(v);
    else if (k == "after")
      after = v;
  }
  // The reported run is the first recording that ended after the claim was made.
  for (const auto& name : Recorder::runFiles(runsFolder)) {
    if (score < 0 || distance < 0 || after.empty() || (after != "-" && name <= after)) continue;
    std::string recording;
    if (engine::files::readRegular(runsFolder + "/" + name, 16u << 20, recording, errNo) ==
            engine::files::Read::ok &&
        !knownRun(platform_.sha256Hex(recording))) {
      std::fprintf(stderr, "host: the run of %lld m kept in %s was never queued; it is queued now\n",
                   distance, name.c_str());
      submit(recording, distance, score);
    }
    break;
  }
  forgetClaim();
}

}  // namespace host
