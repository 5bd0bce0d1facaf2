// Leaderboard file: read as a bounded regular file (LF or CRLF, bad lines kept aside), replaced
// through a fresh temporary file.
#include "leaderboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "engine/base/files.h"
#include "host_config.h"

namespace host {

Leaderboard::Leaderboard(std::string path) : path_(std::move(path)) { load(); }

std::string Leaderboard::pathFor(const std::string& settingsPath) {
  return fileBesideSettings(settingsPath, ".leaderboard.txt");
}

void Leaderboard::load() {
  std::string text;
  int err = 0;
  using engine::files::Read;
  const Read r = engine::files::readRegular(path_, engine::files::kMaxProgressFile, text, err);
  if (r == Read::missing) return;
  if (r == Read::failed) {
    replaceable_ = false;
    tell("leaderboard: cannot read " + path_ + " (" + std::strerror(err) + "); new results are kept in memory only");
    return;
  }
  std::string kept;
  if (r == Read::special || r == Read::tooLarge) {
    if (engine::files::moveAside(path_, kept)) {
      tell("leaderboard: " + path_ + " is not a leaderboard file; moved it to " + kept);
    } else {
      replaceable_ = false;
      tell("leaderboard: " + path_ + " is not a leaderboard file and could not be moved aside; it is left untouched");
    }
    return;
  }

  bool damaged = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.size() > 18 || line.find_first_not_of("0123456789") != std::string::npos) {
      damaged = true;  // kept in the copy aside; the readable lines still count
      continue;
    }
    best_.push_back(std::stoll(line));
  }
  std::sort(best_.begin(), best_.end(), std::greater<long long>());
  if (best_.size() > kSize) best_.resize(kSize);
  if (!damaged) return;
  if (engine::files::keepCopyAside(path_, text, kept)) {
    tell("leaderboard: " + path_ + " is damaged; kept it as " + kept + " and kept " + std::to_string(best_.size()) +
         " readable results");
  } else {
    replaceable_ = false;
    tell("leaderboard: " + path_ + " is damaged and could not be kept aside, so it is left untouched");
  }
}

void Leaderboard::tell(const std::string& line) {
  notice_ = line;
  ++notices_;
  std::fprintf(stderr, "%s\n", line.c_str());
}

bool Leaderboard::report(long long metres) {
  if (metres < 0) return false;
  if (best_.size() >= kSize && metres <= best_.back()) return false;
  best_.insert(std::upper_bound(best_.begin(), best_.end(), metres, std::greater<long long>()), metres);
  if (best_.size() > kSize) best_.resize(kSize);
  save();
  return true;
}

bool Leaderboard::save() {
  if (!replaceable_) return false;
  std::string text;
  for (long long m : best_) text += std::to_string(m) + "\n";
  std::string err;
  if (!engine::files::replace(path_, text, true, err)) {
    if (!failing_) tell("leaderboard: cannot save " + path_ + " (" + err + "); new results are kept in memory");
    failing_ = true;
    return false;
  }
  failing_ = false;
  return true;
}

}  // namespace host
