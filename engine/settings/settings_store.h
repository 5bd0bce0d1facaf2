// The persisted settings store: 32-bit integers by string key in one text file,
// written behind at most once a second with an atomic replace, kept safe from damage.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace engine {

/// Persisted integers by string key, one file, write-behind with atomic replace.
///
/// Writes: a change reaches the file at the end of a frame, at most once per second of wall
/// time (the first change at once); flush() writes at once and syncs on the background thread
/// (files::Sync::soon). So a kill costs at most the last second of changes nobody flushed.
/// A flush also replaces `<path>.bak` on the background thread, only ever with a file already
/// synced (files::Sync::later), and first waits for the copy of the flush before it if that is
/// still under way: a power cut leaves the last flushed state or the one before it.
///
/// File: a header line, a `#save N` line numbering the save, one `key=value` line per entry
/// (bytes of a key that would break the line form are %XX-escaped) and an `#end N` line giving
/// the entry count, so that a truncated file is recognised. Beside it live `<path>.bak`, the
/// last flushed copy, and `<path>.damaged-<time>`, damaged files kept aside. Of the file and
/// its copy, the intact one with the higher save number is read.
class SettingsStore {
 public:
  /// Seconds on a clock that never goes back (wall time; tests set their own).
  using Clock = std::function<double()>;
  /// Longest key accepted: the file stays far below the size its reader accepts.
  static constexpr size_t kMaxKeyLength = 256;
  /// Least time between two write-behind saves, in seconds of `Clock`.
  static constexpr double kWriteInterval = 1.0;

  /// Opens (or creates on first write) the store at `path`, first removing the temporary files a
  /// killed process left beside it. Never throws; problems are reported on stderr.
  explicit SettingsStore(std::string path, Clock clock = {});
  /// A store in memory only, starting from `values`: no file is read or written (replays, tools).
  explicit SettingsStore(std::map<std::string, int> values);
  ~SettingsStore();                                   // writes pending changes and waits for them to be on disk
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(const std::string& key) const;           // 0 when never written
  /// Kept in memory, written behind. False, with a line on stderr, when the key is refused
  /// (see refusal()); the store and its file are then unchanged.
  bool setInt(const std::string& key, int value);
  /// Why setting `key` would be refused ("" when it would not): a key over kMaxKeyLength bytes,
  /// or a new key that would make the file larger than its reader accepts.
  std::string refusal(const std::string& key) const;
  bool has(const std::string& key) const;             // presence test (first-launch seeding)
  /// Takes `key` out (has() false, getInt() 0 after), written behind like a set; the file keeps
  /// its form, one line fewer. False when there was no such key (nothing changes).
  bool remove(const std::string& key);
  void endFrame();                                    // write-behind: atomically replace the file if anything changed
                                                      // and the last save is kWriteInterval old
  void flush();                                       // write now (in place before it returns), synced to disk in the background
  /// Writes now what changed, without a sync: it survives the game being killed, not a power cut.
  void writeNow();
  std::map<std::string, int> all() const;             // every key with its value
  /// Plays on `values` in memory, the file's values held aside untouched: nothing is written
  /// until endAside() puts them back (a run on other terms than the player's progress). What was
  /// pending is saved first, synced. A second beginAside() replaces the values played on.
  void beginAside(std::map<std::string, int> values);
  void endAside();                                    // back to the held values; what was set meanwhile is dropped
  bool aside() const { return aside_; }
  const std::string& path() const;
  /// False while the file cannot be written (the session then goes on in memory).
  bool persisting() const;
  /// The last line reported to the player: opening found a damaged, missing or unreadable file,
  /// or saving started failing ("" when all was well). The host shows it.
  const std::string& notice() const;
  /// How many lines have been reported so far: a host shows notice() whenever this grows.
  unsigned noticeCount() const { return notices_; }

 private:
  void load();
  bool save(bool durable);
  void report(const std::string& line);

  std::string path_;
  Clock clock_;
  std::map<std::string, int> values_;
  size_t bytes_ = 0;           // the most the file of values_ can take
  long long save_ = 0;         // the number of the newest save read or written
  double lastSave_ = 0;        // clock_ at the last save attempt
  bool saved_ = false;         // a save was attempted in this session
  bool changed_ = false;       // set since the last save attempt
  bool unsaved_ = false;       // memory holds changes the file does not
  bool unsynced_ = false;      // the file was replaced without a sync (written behind)
  bool replaceable_ = true;    // false when the file on disk must not be replaced (it could not be read or kept aside)
  bool memoryOnly_ = false;    // nothing is ever read from or written to disk
  bool aside_ = false;         // playing on values in memory; held_ is what the file keeps
  std::map<std::string, int> held_;
  size_t heldBytes_ = 0;
  bool failing_ = false;       // the last save failed (reported once until saving works again)
  std::string notice_;
  unsigned notices_ = 0;
};

}  // namespace engine
