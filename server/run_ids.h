// The ids runs are known by outside: a keyed permutation of the database's own ids, so that
// they cannot be counted through or guessed, while the database keeps its sequence. Every API
// server in front of one database must hold the same key.
#pragma once

#include <optional>
#include <string>

namespace scores {

class RunIds {
 public:
  static constexpr size_t kKeyBytes = 16;
  static constexpr long long kLimit = 1LL << 60;  ///< public and internal ids lie below this
  /// `key` of kKeyBytes bytes; any other size is replaced by a fresh random key.
  explicit RunIds(std::string key);
  /// The key kept in `file` (32 hex digits), made with a fresh random key (mode 0600) when the
  /// file does not exist. nullopt, with the reason in `error`, when it cannot be read or made.
  static std::optional<std::string> loadKey(const std::string& file, std::string& error);

  /// The public id of a run (1 .. kLimit-1); 0 for an id out of range.
  long long publicId(long long internal) const;
  /// The run a public id names, or nullopt when it names none that could exist.
  std::optional<long long> internalId(long long publicId) const;

 private:
  unsigned long long permute(unsigned long long x, bool inverse) const;
  std::string key_;
};

}  // namespace scores
