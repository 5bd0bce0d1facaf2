// One copy of the game per settings file: the first copy holds an advisory lock on a small file
// beside the settings, so that a second copy cannot overwrite the first's progress.
#pragma once

#include <string>

namespace desktop {

class InstanceLock {
 public:
  enum class State {
    held,      ///< this copy holds the lock and may save
    taken,     ///< another running copy holds it
    unlocked,  ///< no lock could be made (a read-only folder): played without one
  };

  /// Takes "<name>.lock" beside the settings file "<name>.txt" without waiting, and writes this
  /// process's id into it for a later copy to find.
  explicit InstanceLock(const std::string& settingsPath);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  const std::string& path() const { return path_; }
  /// Why no lock could be made (for `unlocked`).
  const std::string& error() const { return error_; }
  /// With `taken`: the process id the holder wrote, 0 when it is not known.
  long holder() const { return holder_; }

 private:
  std::string path_, error_;
  int fd_ = -1;
  long holder_ = 0;
  State state_ = State::unlocked;
};

/// The lock file's path for a settings file.
std::string lockPathFor(const std::string& settingsPath);

/// Asks a running copy (by the id its lock holds) to bring its window to the front; false when
/// there was nobody to ask. The asked copy sees it through raiseRequested().
bool askToRaise(long pid);
/// Installs the handler for askToRaise's signal; call before taking the lock.
void listenForRaise();
/// True once after another copy asked this one to come to the front.
bool raiseRequested();

}  // namespace desktop
