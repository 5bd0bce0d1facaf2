// The persisted settings store: 32-bit integers by string key in one text file,
// written behind at the end of each frame with an atomic replace, kept safe from damage.
#pragma once

#include <map>
#include <string>

namespace engine {

/// Persisted integers by string key, one file, write-behind with atomic replace.
///
/// File: a header line, one `key=value` line per entry (bytes of a key that would
/// break the line form are %XX-escaped) and an `#end N` line giving the entry count,
/// so that a truncated file is recognised. Beside it live `<path>.bak`, the last copy
/// that read back cleanly, and `<path>.damaged-<time>`, damaged files kept aside.
class SettingsStore {
 public:
  /// Opens (or creates on first write) the store at `path`. Never throws; problems are reported on stderr.
  explicit SettingsStore(std::string path);
  /// A store in memory only, starting from `values`: no file is read or written (replays, tools).
  explicit SettingsStore(std::map<std::string, int> values);
  ~SettingsStore();                                   // writes pending changes (and syncs them to disk)
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(const std::string& key) const;           // 0 when never written
  void setInt(const std::string& key, int value);     // kept in memory, written at the end of the frame
  bool has(const std::string& key) const;             // presence test (first-launch seeding)
  void endFrame();                                    // write-behind: if anything changed, atomically replace the file
  void flush();                                       // endFrame() plus fsync of file and folder: the bytes are on disk
  std::map<std::string, int> all() const;             // every key with its value
  const std::string& path() const;
  /// False while the file cannot be written (the session then goes on in memory).
  bool persisting() const;
  /// The last line reported to the player: opening found a damaged, missing or unreadable file,
  /// or saving started failing ("" when all was well). The host shows it.
  const std::string& notice() const;
  /// How many lines have been reported so far: a host shows notice() whenever this grows.
  unsigned noticeCount() const { return notices_; }

  /// $XDG_DATA_HOME/kobi/settings.txt (or ~/.local/share/kobi/settings.txt); creates the folder.
  static std::string defaultPath();

 private:
  void load();
  bool save(bool durable);
  void report(const std::string& line);

  std::string path_;
  std::map<std::string, int> values_;
  bool changed_ = false;       // set since the last save attempt
  bool unsaved_ = false;       // memory holds changes the file does not
  bool unsynced_ = false;      // the file was replaced but not yet synced to disk
  bool replaceable_ = true;    // false when the file on disk must not be replaced (it could not be read or kept aside)
  bool memoryOnly_ = false;    // nothing is ever read from or written to disk
  bool failing_ = false;       // the last save failed (reported once until saving works again)
  std::string notice_;
  unsigned notices_ = 0;
};

}  // namespace engine
