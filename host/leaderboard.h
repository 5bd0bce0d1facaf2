// The local leaderboard: the best distances of this player, kept in a small text file.
#pragma once

#include <string>
#include <vector>

namespace host {

/// Best distances in metres, best first, at most kSize of them. The file holds one number a
/// line and is replaced atomically on every change.
class Leaderboard {
 public:
  static constexpr size_t kSize = 10;
  explicit Leaderboard(std::string path);
  /// Adds a run's distance; true when it made the table (and the file was written).
  bool report(long long metres);
  const std::vector<long long>& best() const { return best_; }
  const std::string& path() const { return path_; }
  /// The leaderboard file that goes with a settings file: "<name>.leaderboard.txt" beside it.
  static std::string pathFor(const std::string& settingsPath);

 private:
  void load();
  bool save() const;
  std::string path_;
  std::vector<long long> best_;
};

}  // namespace host
