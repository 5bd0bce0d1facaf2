// The one-copy lock: a lock file of another user still keeps a second copy out (or, when it
// cannot even be read, the game refuses to start), and a killed copy whose last thread is still
// finishing is waited for, not taken for a running one whose window could be raised.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../common/temp_folder.h"
#include "instance_lock.h"

namespace {

using desktop::InstanceLock;

// Runs `body` in a child as a user that does not own the lock file (as root: as nobody; as
// anybody else, the file's mode is what keeps them out) and returns its exit code.
template <class Body>
int asAnotherUser(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(folder_.path().c_str(), 0777);  // somebody else may open files in it
    settings_ = folder_.path() + "/settings.txt";
    lock_ = desktop::lockPathFor(settings_);
  }
  /// A lock file left by another user (a copy run with sudo): `mode` for its owner, read for all.
  void leaveLockFile(mode_t mode) {
    std::ofstream(lock_) << "1\n";
    ::chmod(lock_.c_str(), mode);
  }
  TempFolder folder_{"kobi-lock"};
  std::string settings_, lock_;
};

TEST_F(InstanceLockTest, ALockFileOfAnotherUserStillKeepsASecondCopyOut) {
  leaveLockFile(::geteuid() == 0 ? 0644 : 0444);
  const int code = asAnotherUser([&] {
    InstanceLock first(settings_);
    if (first.state() != InstanceLock::State::held) return 1;
    if (!first.notWritable()) return 2;
    InstanceLock second(settings_, 0);
    if (second.state() != InstanceLock::State::taken) return 3;
    if (second.holder() != long(::getpid())) return 4;  // the kernel's holder, not the stale id in the file
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(InstanceLockTest, ALockFileThatCannotBeReadIsRefusedNotPlayedWithout) {
  leaveLockFile(::geteuid() == 0 ? 0600 : 0000);
  const int code = asAnotherUser([&] { return InstanceLock(settings_).state() == InstanceLock::State::refused ? 0 : 1; });
  EXPECT_EQ(code, 0);
}

// A copy killed while its sync thread is in an fsync: its first thread has ended (the process
// shows as a zombie) but the lock goes only when the last thread is out of the kernel.
TEST_F(InstanceLockTest, ACopyStillEndingIsWaitedForAndNotAskedToComeToTheFront) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(lock_.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    pthread_t finishing;
    ::pthread_create(&finishing, nullptr, [](void*) -> void* {
      ::usleep(800 * 1000);  // the fsync that will not be interrupted
      ::_exit(0);            // then the process ends, as a killed one does: no exit handlers
    }, nullptr);
    (void)!::write(ready[1], "x", 1);
    ::syscall(SYS_exit, 0);  // the first thread alone ends, as a kill ends it (no unwinding)
  }
  char x;
  ASSERT_EQ(::read(ready[0], &x, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  for (int i = 0; i < 500 && !desktop::processEnding(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(desktop::processEnding(pid));
  EXPECT_FALSE(desktop::askToRaise(pid));  // no window there to raise

  InstanceLock next(settings_);
  EXPECT_EQ(next.state(), InstanceLock::State::held);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(InstanceLockTest, ARunningCopyIsNotEnding) {
  InstanceLock first(settings_);
  ASSERT_EQ(first.state(), InstanceLock::State::held);
  EXPECT_FALSE(desktop::processEnding(::getpid()));
  InstanceLock second(settings_, 5);
  EXPECT_EQ(second.state(), InstanceLock::State::taken);
  EXPECT_EQ(second.holder(), long(::getpid()));
  EXPECT_FALSE(second.ending());
}

}  // namespace
