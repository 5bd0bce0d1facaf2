// Leaderboard file: read as a bounded regular file (LF or CRLF, an end line with the count, bad
// files kept aside once), replaced through a fresh temporary file.
#include "leaderboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

#include "engine/base/files.h"
#include "host_config.h"

namespace host {

namespace {
// The last line: how many results come before it, so that a file cut short is known.
const char kEnd[] = "#end ";
const double kRetrySeconds = 2.0;  // between saves of a table the disk refused
}  // namespace

Leaderboard::Leaderboard(std::string path) : path_(std::move(path)) {
  const std::vector<long long> copy = readCopy();  // before load() may replace it
  load();
  takeCopy(copy);
}

Leaderboard::~Leaderboard() {
  if (unsaved_ && !save()) std::fprintf(stderr, "leaderboard: the newest results could not be saved in %s\n", path_.c_str());
}

void Leaderboard::tick(double seconds) {
  if (!unsaved_) return;
  untilRetry_ -= seconds;
  if (untilRetry_ > 1e-9) return;
  if (save()) std::fprintf(stderr, "leaderboard: saved %s again\n", path_.c_str());
}

std::string Leaderboard::pathFor(const std::string& settingsPath) {
  return fileBesideSettings(settingsPath, ".leaderboard.txt");
}

void Leaderboard::load() {
  std::string text;
  int err = 0;
  using engine::files::Read;
  engine::files::removeLeftovers(path_);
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

  std::string problem;
  best_ = parse(text, problem);
  std::sort(best_.begin(), best_.end(), std::greater<long long>());
  if (best_.size() > kSize) best_.resize(kSize);
  if (problem.empty()) return;
  if (!engine::files::keepCopyAside(path_, text, kept)) {
    replaceable_ = false;
    tell("leaderboard: " + path_ + " is damaged (" + problem + ") and could not be kept aside, so it is left untouched");
    return;
  }
  tell("leaderboard: " + path_ + " is damaged (" + problem + "); kept it as " + kept + " and kept " +
       std::to_string(best_.size()) + " readable results");
  save();  // the board starts afresh from what could be read, so the damage is kept aside only once
}

std::vector<long long> Leaderboard::parse(const std::string& file, std::string& problem) {
  std::vector<long long> out;
  problem.clear();
  auto flag = [&problem](const std::string& what) {
    if (problem.empty()) problem = what;
  };
  // A byte-order mark, as some editors write it, is no part of the first line.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string text = file.compare(0, bom.size(), bom) == 0 ? file.substr(bom.size()) : file;
  long long endCount = -1, entries = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      flag("the last line is cut off");  // "50" may be the front of "500": not trusted
      break;
    }
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.compare(0, sizeof(kEnd) - 1, kEnd) == 0) {
      const std::string n = line.substr(sizeof(kEnd) - 1);
      if (endCount >= 0 || n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
        flag("a line is not a valid end line");
      else
        endCount = std::stoll(n);
      continue;
    }
    if (endCount >= 0) flag("results follow the end line");
    ++entries;
    if (line.size() > 18 || line.find_first_not_of("0123456789") != std::string::npos) {
      flag("a line is not a distance");  // kept in the copy aside; the readable lines still count
      continue;
    }
    out.push_back(std::stoll(line));
  }
  if (endCount < 0)
    flag("the end line is missing (the file is cut short)");
  else if (endCount != entries)
    flag("the result count does not match (the file is cut short)");
  return out;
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
  text += kEnd + std::to_string(best_.size()) + "\n";
  std::string err;
  if (!engine::files::replace(path_, text, engine::files::Sync::soon, err)) {
    if (!failing_) tell("leaderboard: cannot save " + path_ + " (" + err + "); new results are kept in memory and saved again");
    failing_ = true;
    unsaved_ = true;
    untilRetry_ = kRetrySeconds;
    return false;
  }
  failing_ = false;
  unsaved_ = false;
  // The file is in place for a kill, but a power cut may find it renamed in and empty; the copy
  // is only ever replaced by a file already on the disk, so it holds this table or the last one.
  engine::files::replace(path_ + ".bak", text, engine::files::Sync::later, err);
  return true;
}

std::vector<long long> Leaderboard::readCopy() const {
  const std::string bak = path_ + ".bak";
  engine::files::removeLeftovers(bak);
  std::string text, problem;
  int err = 0;
  if (engine::files::readRegular(bak, engine::files::kMaxProgressFile, text, err) != engine::files::Read::ok) return {};
  std::vector<long long> copy = parse(text, problem);
  if (!problem.empty()) return {};  // a copy is only ever written whole: this one is somebody else's
  std::sort(copy.begin(), copy.end(), std::greater<long long>());
  return copy;
}

void Leaderboard::takeCopy(const std::vector<long long>& copy) {
  // Results are only ever added, so the table is every result of either, each as often as the
  // copy that has it most often.
  std::vector<long long> merged;
  std::set_union(best_.begin(), best_.end(), copy.begin(), copy.end(), std::back_inserter(merged),
                 std::greater<long long>());
  if (merged.size() > kSize) merged.resize(kSize);
  if (merged == best_) return;
  best_ = merged;
  std::fprintf(stderr, "leaderboard: took results back from %s.bak that %s had lost\n", path_.c_str(), path_.c_str());
  save();
}

}  // namespace host
