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
    unlocked,  ///< no lock could be made (a read-only folder, where nothing is saved): played without one
    refused,   ///< a lock file is there that this user can neither write nor read: not played
  };

  /// Takes "<name>.lock" beside the settings file "<name>.txt" and writes this process's id into
  /// it for a later copy to find. A holder that is ending (killed, its last thread still in an
  /// fsync) is waited for, up to `waitForEnding` seconds; a running one is not.
  explicit InstanceLock(const std::string& settingsPath, double waitForEnding = 30);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  const std::string& path() const { return path_; }
  /// Why no lock could be made (for `unlocked`).
  const std::string& error() const { return error_; }
  /// With `taken`: the holder's process id, 0 when it is not known or it is ending.
  long holder() const { return holder_; }
  /// With `taken`: the holder was killed and is still ending after the wait.
  bool ending() const { return ending_; }
  /// With `held`: the lock file belongs to somebody else (it holds, but without this copy's id).
  bool notWritable() const { return notWritable_; }

 private:
  std::string path_, error_;
  int fd_ = -1;
  long holder_ = 0;
  bool ending_ = false, notWritable_ = false;
  State state_ = State::unlocked;
};

/// The lock file's path for a settings file.
std::string lockPathFor(const std::string& settingsPath);

/// True when process `pid` is gone or ending: exited with threads still finishing, or killed
/// with the kill still pending.
bool processEnding(long pid);
/// Asks a running copy (by the id its lock holds) to bring its window to the front; false when
/// there was nobody to ask, or it is ending. The asked copy sees it through raiseRequested().
bool askToRaise(long pid);
/// Installs the handler for askToRaise's signal; call before taking the lock.
void listenForRaise();
/// True once after another copy asked this one to come to the front.
bool raiseRequested();

}  // namespace desktop
