// One copy of the game per settings file: a second copy started on the same file says so and
// ends before it can overwrite the first's progress; the lock goes with the first copy, however
// it ends; copies with settings files of their own play side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "kobi_process.h"

namespace {

TEST(OneCopy, ASecondCopyOnTheSameSettingsEndsAndTheFirstsProgressStays) {
  KobiProcess first;
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(KobiProcess::isOk(first.step(0.1).get())) << first.errors();

  KobiProcess second({}, first.settingsPath());
  second.screen();  // answered only by a copy that runs; either way it has got past its start
  ASSERT_TRUE(KobiProcess::isOk(first.set("coins", 1234).get()));  // the first copy's purchase
  first.step(0.1);
  EXPECT_EQ(first.finish(), 0);
  // Were the second copy running, this write would put its older copy of the progress over it.
  second.set("sound_on", 0);
  const int secondStatus = second.finish();
  ASSERT_TRUE(WIFEXITED(secondStatus)) << secondStatus;
  EXPECT_NE(WEXITSTATUS(secondStatus), 0);
  EXPECT_NE(second.errors().find("already running"), std::string::npos) << second.errors();
  EXPECT_NE(second.errors().find(first.settingsPath()), std::string::npos) << second.errors();

  KobiProcess later({}, first.settingsPath());  // the first copy has gone: the next one plays
  EXPECT_EQ(later.setting("coins"), 1234) << later.errors();
  EXPECT_EQ(later.setting("sound_on"), 1);
  EXPECT_EQ(later.finish(), 0) << later.errors();
}

TEST(OneCopy, AKilledCopyLeavesNoLockBehind) {
  KobiProcess first;
  ASSERT_TRUE(KobiProcess::isOk(first.set("coins", 777).get()));
  first.step(0.1);
  first.kill(SIGKILL);
  first.finish();

  KobiProcess next({}, first.settingsPath());
  EXPECT_EQ(next.setting("coins"), 777) << next.errors();
  EXPECT_EQ(next.finish(), 0) << next.errors();
}

TEST(OneCopy, CopiesWithTheirOwnSettingsPlaySideBySide) {
  KobiProcess a, b;
  ASSERT_TRUE(KobiProcess::isOk(a.set("coins", 11).get())) << a.errors();
  ASSERT_TRUE(KobiProcess::isOk(b.set("coins", 22).get())) << b.errors();
  a.step(0.1);
  b.step(0.1);
  EXPECT_EQ(a.setting("coins"), 11);
  EXPECT_EQ(b.setting("coins"), 22);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

}  // namespace
