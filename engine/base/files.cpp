// Careful file operations for the player's files (settings, leaderboard).
#include "engine/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <thread>
#endif

namespace engine {
namespace files {
namespace {

// The test's watcher of disk steps. Each step and its note are taken under the lock while one
// watches, so the notes come in the order the steps reached the disk.
std::atomic<bool> watching{false};
std::mutex& watchMutex() {
  static std::mutex* m = new std::mutex();  // never destroyed: the sync thread may outlive statics
  return *m;
}
std::function<void(const Op&)>& watcher() {
  static auto* w = new std::function<void(const Op&)>();
  return *w;
}
std::unique_lock<std::mutex> watchStep() {
  return watching ? std::unique_lock<std::mutex>(watchMutex()) : std::unique_lock<std::mutex>();
}
void note(const std::unique_lock<std::mutex>& held, Op::Kind kind, const std::string& path, const std::string& to = "",
          const std::string& data = "") {
  if (held.owns_lock() && watcher()) watcher()(Op{kind, path, to, data});
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Syncs what is at `path` to the disk, if it is there; allocates nothing unless watched.
void syncPath(const char* path, int flags) {
  auto held = watchStep();
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | flags);
  if (fd >= 0) {
    if (::fsync(fd) == 0) note(held, (flags & O_DIRECTORY) ? Op::Kind::syncFolder : Op::Kind::fsync, path);
    ::close(fd);
  }
}

void syncFolder(const std::string& path) { syncPath(folderOf(path).c_str(), O_DIRECTORY); }

// Creates `tmp` exclusively (never through a planted name) and writes `data` into it; the file
// is synced first when `durable`. Allocates nothing unless watched.
bool writeFresh(const char* tmp, const std::string& data, bool durable, int& fd, int& err) {
  auto held = watchStep();
  fd = ::open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = errno;
    return false;
  }
  bool ok = writeAll(fd, data);
  if (ok) note(held, Op::Kind::create, tmp, "", data);
  if (ok && durable) {
    ok = ::fsync(fd) == 0;
    if (ok) note(held, Op::Kind::fsync, tmp);
  }
  if (!ok) err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  fd = -2;  // made (and closed): the caller removes it on failure
  return ok;
}

bool renameStep(const char* from, const char* to) {
  auto held = watchStep();
  if (::rename(from, to) != 0) return false;
  note(held, Op::Kind::rename, from, to);
  return true;
}

void unlinkStep(const char* path) {
  auto held = watchStep();
  if (::unlink(path) == 0) note(held, Op::Kind::unlink, path);
}

#ifndef __EMSCRIPTEN__
// The durable replacement: a fresh temporary file, synced, renamed over `path`, the folder
// synced. Allocates nothing unless watched (the sync thread runs it).
bool replaceDurably(const char* tmp, const char* path, const char* folder, const std::string& data, int& err) {
  int fd = -1;
  bool ok = writeFresh(tmp, data, true, fd, err);
  if (ok && !renameStep(tmp, path)) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    if (fd == -2) unlinkStep(tmp);
    return false;
  }
  syncPath(folder, O_DIRECTORY);
  return true;
}
#endif

// A fresh temporary name beside `path`; the counter is shared by every thread.
std::string temporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

#ifndef __EMSCRIPTEN__
// The Sync::soon and Sync::later files, synced one after another on a thread of its own. The
// queue lives for the whole process (never destroyed, so no thread is joined during static
// destruction); exit waits for it.
//
// Forks: a child has no worker, so it gets a queue of its own when it first needs one. The fork
// waits for the lock, and once started the worker allocates and frees only under that lock, so
// a child never inherits an allocator the worker was in the middle of (glibc's malloc copes
// anyway; a sanitizer's does not).
class LaterSyncs {
 public:
  static LaterSyncs& get() {
    static std::once_flag installed;
    std::call_once(installed, [] {
      current_ = new LaterSyncs();
      ::pthread_atfork([] { if (current_) current_->mutex_.lock(); },
                       [] { if (current_) current_->mutex_.unlock(); },
                       [] { current_ = nullptr; });  // the parent's, still locked: left alone
      std::atexit([] { if (current_) current_->wait(); });
    });
    if (!current_) current_ = new LaterSyncs();  // a forked child, single-threaded so far
    return *current_;
  }
  /// Syncs what is at `path` (Sync::soon).
  void add(const std::string& path) { push(Job::sync, path, nullptr); }
  /// Replaces `path` with `data` durably (Sync::later).
  void addReplacement(const std::string& path, const std::string& data) { push(Job::replace, path, &data); }
  /// Removes `path` once everything queued before is on the disk.
  void addRemoval(const std::string& path) { push(Job::remove, path, nullptr); }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;  // no gathering while somebody waits
    wake_.notify_all();
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    --waiting_;
  }
  /// Waits until no job for `path` is queued or under way (the others may still be).
  void waitFor(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!pending(path)) return;
    ++waiting_;
    wake_.notify_all();
    idle_.wait(lock, [&] { return !pending(path); });
    --waiting_;
  }

 private:
  struct Job {
    enum Kind { sync, replace, remove } kind = sync;
    std::string path;
    std::string data;
  };

  // Under mutex_.
  bool pending(const std::string& path) const {
    if (busy_ && currentPath_ == path) return true;
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.path == path; });
  }

  void push(Job::Kind kind, const std::string& path, const std::string* data) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A file replaced again before its job ran needs one job, of its newest content. Safety
    // copies go before the syncs: they are what a waiting flush needs on the disk.
    auto same = std::find_if(jobs_.begin(), jobs_.end(),
                             [&](const Job& j) { return j.path == path && j.kind == kind; });
    if (same == jobs_.end() || kind == Job::remove) {
      auto at = jobs_.end();
      if (kind == Job::replace)
        at = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.kind != Job::replace; });
      same = jobs_.insert(at, Job{kind, path, {}});
    }
    if (data) same->data = *data;
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
      // Running before the caller goes on, so a fork never catches the new thread half started.
      idle_.wait(lock, [this] { return running_; });
    }
    wake_.notify_one();
  }

  [[noreturn]] void run() {
    Job job;
    std::string folder, tmp;
    std::unique_lock<std::mutex> lock(mutex_);
    running_ = true;
    idle_.notify_all();
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      // Files written together (a run's end writes several) are gathered into one commit of the
      // file system's journal, which the game's own renames would otherwise queue behind.
      wake_.wait_for(lock, kGather, [this] { return waiting_ > 0; });
      while (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
        currentPath_ = job.path;
        folder = folderOf(job.path);
        if (job.kind == Job::replace) tmp = temporaryName(job.path);
        busy_ = true;
        lock.unlock();
        if (job.kind == Job::replace) {
          int err = 0;
          replaceDurably(tmp.c_str(), job.path.c_str(), folder.c_str(), job.data, err);  // failed: the older copy stays
        } else if (job.kind == Job::remove) {
          unlinkStep(job.path.c_str());
        } else {
          syncPath(job.path.c_str(), O_NOFOLLOW);  // gone already (a recording pruned, say): nothing to sync
          syncPath(folder.c_str(), O_DIRECTORY);
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();  // a flush may wait for this one job
      }
    }
  }

  static LaterSyncs* current_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::string currentPath_;  // the job under way while busy_
  bool busy_ = false, started_ = false, running_ = false;
  int waiting_ = 0;
  static constexpr std::chrono::milliseconds kGather{250};
};
LaterSyncs* LaterSyncs::current_ = nullptr;
#endif

// Digits only, at least one.
bool allDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// "<path>.damaged-<local time>", with "-N" added until the name is free.
template <class TryName>
bool withDamagedName(const std::string& path, TryName tryName) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tmv;
  localtime_r(&now, &tmv);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
  for (int n = 1; n < 1000; ++n) {
    std::string name = path + ".damaged-" + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    switch (tryName(name)) {
      case 1: return true;
      case 0: return false;
      default: continue;  // taken: the next name
    }
  }
  return false;
}

}  // namespace

Read readRegular(const std::string& path, size_t maxBytes, std::string& out, int& err) {
  out.clear();
  err = 0;
  // O_NONBLOCK: opening a pipe with no writer, or a device, must not hang the game.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return (err == ENOENT || err == ENOTDIR) ? Read::missing : Read::failed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    err = errno;
    ::close(fd);
    return Read::failed;
  }
  if (S_ISDIR(st.st_mode)) {  // somebody's folder: neither read nor moved
    ::close(fd);
    err = EISDIR;
    return Read::failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Read::special;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return Read::tooLarge;
  }
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      ::close(fd);
      return Read::failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > maxBytes) {  // grew while being read
      ::close(fd);
      out.clear();
      return Read::tooLarge;
    }
  }
  ::close(fd);
  return Read::ok;
}

bool replace(const std::string& path, const std::string& data, Sync how, std::string& err) {
#ifdef __EMSCRIPTEN__
  if (how != Sync::none) how = Sync::now;  // one thread only; the page's own storage decides anyway
#else
  if (how == Sync::later) {
    LaterSyncs::get().addReplacement(path, data);
    return true;
  }
#endif
  const bool durable = how == Sync::now;
  // A fresh name each time, created exclusively: a symlink or file planted at a temporary name
  // is never written through.
  std::string tmp;
  int fd = -1, e = 0;
  bool ok = false;
  for (int attempt = 0; attempt < 100 && fd == -1; ++attempt) {
    tmp = temporaryName(path);
    ok = writeFresh(tmp.c_str(), data, durable, fd, e);
    if (fd == -1 && e != EEXIST) break;
  }
  if (ok && !renameStep(tmp.c_str(), path.c_str())) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    err = std::strerror(e);
    if (fd == -2) unlinkStep(tmp.c_str());
    return false;
  }
  if (durable) syncFolder(path);
#ifndef __EMSCRIPTEN__
  if (how == Sync::soon) LaterSyncs::get().add(path);
#endif
  return true;
}

void removeAfterSyncs(const std::string& path) {
#ifdef __EMSCRIPTEN__
  unlinkStep(path.c_str());  // every earlier replacement was synced already
#else
  LaterSyncs::get().addRemoval(path);
#endif
}

void waitForSyncsOf(const std::string& path) {
#ifndef __EMSCRIPTEN__
  LaterSyncs::get().waitFor(path);
#else
  (void)path;  // every replacement was synced before it returned
#endif
}

void waitForSyncs() {
#ifndef __EMSCRIPTEN__
  LaterSyncs::get().wait();
#endif
}

bool writeWhole(const std::string& path, const std::string& data, std::string& err) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = std::strerror(errno);
    return false;
  }
  bool ok = writeAll(fd, data);
  if (!ok) err = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = std::strerror(errno);
  }
  return ok;
}

bool keepCopyAside(const std::string& path, const std::string& data, std::string& keptAs) {
  return withDamagedName(path, [&](const std::string& name) {
    int fd = -1, e = 0;
    if (!writeFresh(name.c_str(), data, true, fd, e)) {
      if (fd == -1) return e == EEXIST ? -1 : 0;
      unlinkStep(name.c_str());
      return 0;
    }
    syncFolder(name);
    keptAs = name;
    return 1;
  });
}

bool moveAside(const std::string& path, std::string& movedAs) {
  return withDamagedName(path, [&](const std::string& name) {
    if (exists(name)) return -1;  // rename would replace it
    if (!renameStep(path.c_str(), name.c_str())) return 0;
    syncFolder(name);
    movedAs = name;
    return 1;
  });
}

int removeLeftovers(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const std::string prefix = base + ".tmp-";
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)) ||
        dash > 9)
      continue;
    const std::string full = folder + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    const bool gone = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    const bool old = now - st.st_mtime > 60;
    if (!gone && !old) continue;
    auto held = watchStep();
    if (::unlink(full.c_str()) == 0) {
      note(held, Op::Kind::unlink, full);
      ++removed;
    }
  }
  ::closedir(d);
  return removed;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool makeFolders(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = folderOf(folder);
  if (parent != folder && !makeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

void watchOps(std::function<void(const Op&)> w) {
  std::lock_guard<std::mutex> lock(watchMutex());
  watcher() = std::move(w);
  watching = static_cast<bool>(watcher());
}

}  // namespace files
}  // namespace engine
