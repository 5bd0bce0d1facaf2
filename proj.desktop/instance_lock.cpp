// The lock beside the settings file: flock(2), so the kernel lets go of it whenever the holder
// ends, even killed, and no stale lock is ever left to clear.
#include "instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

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

// The process the kernel says holds a flock on the file open at `fd` (0 when it cannot tell):
// the id in the file may be stale (a lock file left by a copy of another user that could not be
// rewritten), the kernel's never is.
long kernelHolder(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  std::ifstream locks("/proc/locks");
  if (!locks) return 0;
  char want[64];
  std::snprintf(want, sizeof want, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 12345 08:01:1234 0 EOF"; a waiter's line has "->" after the number.
    std::istringstream in(line);
    std::string number, kind, mode, access, pid, where;
    in >> number >> kind;
    if (kind == "->") in >> kind;
    in >> mode >> access >> pid >> where;
    if (kind == "FLOCK" && where == want) return std::atol(pid.c_str());
  }
  return -1;  // /proc/locks was read and nobody holds it (any more)
}

}  // namespace

std::string lockPathFor(const std::string& settingsPath) { return host::fileBesideSettings(settingsPath, ".lock"); }

bool processEnding(long pid) {
  if (pid <= 1) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  std::ifstream stat(path);
  std::string text;
  if (!std::getline(stat, text)) return true;  // gone already
  // "pid (name) S ...": the name may hold anything, so the state follows the last ')'.
  const size_t close = text.rfind(')');
  const char state = close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
  if (state == 'Z' || state == 'X' || state == 'x') return true;  // its threads are still finishing
  // Killed, but a thread is still in the kernel (an fsync on a busy disk): the kill is pending.
  std::snprintf(path, sizeof path, "/proc/%ld/status", pid);
  std::ifstream status(path);
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 7, "ShdPnd:") != 0 && line.compare(0, 7, "SigPnd:") != 0) continue;
    const unsigned long long pending = std::strtoull(line.c_str() + 7, nullptr, 16);
    if (pending & (1ull << (SIGKILL - 1))) return true;
  }
  return false;
}

InstanceLock::InstanceLock(const std::string& settingsPath, double waitForEnding)
    : path_(lockPathFor(settingsPath)) {
  engine::files::makeFolders(engine::files::folderOf(path_));
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  bool writable = fd_ >= 0;
  if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // Not ours to write (left by a copy run as root, say): flock works on a file open for
    // reading too, and every copy takes the same lock, so it still keeps a second one out.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd_ >= 0) notWritable_ = true;
  }
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    // No lock file and none can be made (a read-only folder): nothing can be saved there
    // either, so a second copy cannot overwrite anything. An existing one we cannot even read
    // is somebody else's: refused rather than played unguarded.
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0) state_ = State::refused;
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitForEnding);
  for (int unlisted = 0;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK) {
      error_ = std::strerror(errno);
      ::close(fd_);
      fd_ = -1;
      return;
    }
    const long kernel = kernelHolder(fd_);
    if (kernel < 0 && ++unlisted < 10) continue;  // let go between the two looks: try again
    holder_ = kernel > 0 ? kernel : readPid(fd_);
    // A killed copy holds the lock until its last thread is out of the kernel (an fsync on a
    // busy disk): wait for it rather than call it running.
    if (holder_ > 0 && processEnding(holder_)) {
      if (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      holder_ = 0;
      ending_ = true;
    }
    state_ = State::taken;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::held;
  if (!writable) return;  // the lock holds without the id; the kernel's list names the holder anyway
  const std::string pid = std::to_string(long(::getpid())) + "\n";
  if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
    // The lock holds without the id; a later copy finds the holder through the kernel.
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // the file stays: removing it would race with a copy taking it
}

bool askToRaise(long pid) { return pid > 1 && !processEnding(pid) && ::kill(pid_t(pid), SIGUSR1) == 0; }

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
