// The lock beside the settings file: flock(2), so the kernel lets go of it whenever the holder
// ends, even killed, and no stale lock is ever left to clear.
#include "instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/files.h"
#include "host_config.h"

namespace desktop {

namespace {

volatile sig_atomic_t raiseAsked = 0;

void onRaise(int) { raiseAsked = 1; }

long readPid(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return pid > 1 && (*end == '\n' || *end == '\0') ? pid : 0;
}

}  // namespace

std::string lockPathFor(const std::string& settingsPath) { return host::fileBesideSettings(settingsPath, ".lock"); }

InstanceLock::InstanceLock(const std::string& settingsPath) : path_(lockPathFor(settingsPath)) {
  engine::files::makeFolders(engine::files::folderOf(path_));
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      state_ = State::taken;
      holder_ = readPid(fd_);
    } else {
      error_ = std::strerror(errno);
    }
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::held;
  const std::string pid = std::to_string(long(::getpid())) + "\n";
  if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
    // The lock holds without the id; a later copy just cannot raise this one's window.
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // the file stays: removing it would race with a copy taking it
}

bool askToRaise(long pid) { return pid > 1 && ::kill(pid_t(pid), SIGUSR1) == 0; }

void listenForRaise() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onRaise;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, nullptr);
}

bool raiseRequested() {
  if (!raiseAsked) return false;
  raiseAsked = 0;
  return true;
}

}  // namespace desktop
