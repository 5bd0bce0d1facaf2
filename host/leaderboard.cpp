// Leaderboard file: read leniently (bad lines skipped), written to a temporary file, synced and renamed.
#include "leaderboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "host_config.h"

namespace host {

Leaderboard::Leaderboard(std::string path) : path_(std::move(path)) { load(); }

std::string Leaderboard::pathFor(const std::string& settingsPath) {
  return fileBesideSettings(settingsPath, ".leaderboard.txt");
}

void Leaderboard::load() {
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.size() > 18 || line.find_first_not_of("0123456789") != std::string::npos) continue;
    best_.push_back(std::stoll(line));
  }
  std::sort(best_.begin(), best_.end(), std::greater<long long>());
  if (best_.size() > kSize) best_.resize(kSize);
}

bool Leaderboard::report(long long metres) {
  if (metres < 0) return false;
  if (best_.size() >= kSize && metres <= best_.back()) return false;
  best_.insert(std::upper_bound(best_.begin(), best_.end(), metres, std::greater<long long>()), metres);
  if (best_.size() > kSize) best_.resize(kSize);
  save();
  return true;
}

bool Leaderboard::save() const {
  std::string text;
  for (long long m : best_) text += std::to_string(m) + "\n";
  const std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "leaderboard: cannot write %s (%s)\n", path_.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
  }
  return ok;
}

}  // namespace host
