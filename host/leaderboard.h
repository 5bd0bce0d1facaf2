// The local leaderboard: the best distances of this player, kept in a small text file.
#pragma once

#include <string>
#include <vector>

namespace host {

/// Best distances in metres, best first, at most kSize of them. The file holds one number a
/// line (LF or CRLF; a leading byte-order mark is allowed) and ends with "#end N", N the count
/// of numbers, so that a file cut short is known; it is replaced atomically on every change. A
/// file that cannot be parsed whole is kept aside and at once replaced by what could be read
/// from it; one that cannot be kept aside, or read, is never replaced (the table then lives in
/// memory). Every save also replaces "<path>.bak" once the file is synced; a result the file
/// lost to a power cut comes back from it.
class Leaderboard {
 public:
  static constexpr size_t kSize = 10;
  explicit Leaderboard(std::string path);
  /// A table the disk refused is saved a last time.
  ~Leaderboard();
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;
  /// Adds a run's distance; true when it made the table (whether or not the file could be written).
  bool report(long long metres);
  /// Host time passes: a table the disk refused is saved again every few seconds until it is kept.
  void tick(double seconds);
  /// True while a change waits for the disk to take it.
  bool unsaved() const { return unsaved_; }
  const std::vector<long long>& best() const { return best_; }
  const std::string& path() const { return path_; }
  /// The last problem to tell the player (a damaged file kept aside, a save that failed); "" when none.
  const std::string& notice() const { return notice_; }
  /// How many problems have been told so far: a host shows notice() whenever this grows.
  unsigned noticeCount() const { return notices_; }
  /// The leaderboard file that goes with a settings file: "<name>.leaderboard.txt" beside it.
  static std::string pathFor(const std::string& settingsPath);

 private:
  void load();
  /// The results of "<path>.bak", the copy a power cut cannot empty (none when it is not whole).
  std::vector<long long> readCopy() const;
  /// Adds the copy's results that the file lacks, and saves them.
  void takeCopy(const std::vector<long long>& copy);
  bool save();
  /// The numbers of a leaderboard file; `problem` says what is wrong with it ("" when nothing).
  static std::vector<long long> parse(const std::string& text, std::string& problem);
  void tell(const std::string& line);
  std::string path_;
  std::vector<long long> best_;
  bool replaceable_ = true;  // false when the file on disk must not be replaced
  bool failing_ = false;     // the last save failed (told once until saving works again)
  bool unsaved_ = false;     // the table in memory is newer than the file
  double untilRetry_ = 0;
  std::string notice_;
  unsigned notices_ = 0;
};

}  // namespace host
