// The careful file operations under the settings and the leaderboard: the read bound, the
// names damaged files are kept under, and replacements synced on the background thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../common/journal_model.h"
#include "../common/temp_folder.h"
#include "engine/base/files.h"

namespace {

namespace files = engine::files;
using files::Read;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Files, ReadRegularTakesAFileOfExactlyTheBoundAndNotOneByteMore) {
  TempFolder folder("kobi-files");
  const std::string path = folder.path() + "/f";
  const struct {
    size_t size;
    Read expected;
  } cases[] = {{0, Read::ok}, {99, Read::ok}, {100, Read::ok}, {101, Read::tooLarge}, {8192 + 100, Read::tooLarge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.size, 'x');
    std::string out = "old";
    int err = -1;
    EXPECT_EQ(files::readRegular(path, 100, out, err), c.expected);
    EXPECT_EQ(out, c.expected == Read::ok ? std::string(c.size, 'x') : "");
  }
}

TEST(Files, MoveAsideNeverReplacesAnEarlierDamagedCopy) {
  TempFolder folder("kobi-files");
  const std::string path = folder.path() + "/settings.txt";
  // Copies under the names of this second and the next ones, as an earlier start left them.
  std::set<std::string> earlier;
  const std::time_t now = std::time(nullptr);
  for (int ahead = 0; ahead < 3; ++ahead) {
    std::time_t t = now + ahead;
    std::tm tmv;
    localtime_r(&t, &tmv);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    for (const std::string& suffix : {std::string(), std::string("-2")}) {
      const std::string name = path + ".damaged-" + stamp + suffix;
      std::ofstream(name, std::ios::binary) << "earlier " << name;
      earlier.insert(name);
    }
  }
  std::ofstream(path, std::ios::binary) << "the damaged file";
  std::string moved;
  ASSERT_TRUE(files::moveAside(path, moved));
  EXPECT_EQ(earlier.count(moved), 0u) << moved;
  EXPECT_EQ(readAll(moved), "the damaged file");
  EXPECT_FALSE(std::filesystem::exists(path));
  for (const std::string& name : earlier) EXPECT_EQ(readAll(name), "earlier " + name);

  std::string kept;
  ASSERT_TRUE(files::keepCopyAside(path, "another", kept));
  EXPECT_EQ(earlier.count(kept), 0u);
  EXPECT_NE(kept, moved);
  EXPECT_EQ(readAll(moved), "the damaged file");
}

std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path().string());
  return out;
}

TEST(Files, SoonSyncedReplacementsAreInPlaceAtOnceFromAnyThread) {
  TempFolder folder("kobi-files");
  // Threads replacing files of their own and one they share, while the syncs of earlier
  // replacements run: each file holds its newest content the moment replace() returns.
  std::vector<std::thread> writers;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int n = 0; n < 40; ++n) {
        const std::string own = folder.path() + "/own-" + std::to_string(t), text = std::to_string(n);
        std::string err;
        if (!files::replace(own, text, files::Sync::soon, err) || readAll(own) != text) ++wrong[t];
        if (!files::replace(folder.path() + "/shared", "thread " + std::to_string(t), files::Sync::soon, err)) ++wrong[t];
      }
    });
  }
  for (auto& w : writers) w.join();
  files::waitForSyncs();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_EQ(readAll(folder.path() + "/shared").rfind("thread ", 0), 0u);
  EXPECT_TRUE(leftovers(folder.path()).empty());

  // A folder that is not there: told at once, nothing left to sync.
  std::string err;
  EXPECT_FALSE(files::replace(folder.path() + "/no/such/file", "x", files::Sync::soon, err));
  EXPECT_FALSE(err.empty());
  files::waitForSyncs();
}

// Forked while the parent's worker is busy syncing: the child has a queue (and a worker) of its
// own, and neither waits for the parent's.
TEST(Files, AForkedChildSyncsItsOwnSoonReplacements) {
  TempFolder folder("kobi-files");
  for (int round = 0; round < 20; ++round) {
    std::string err;
    for (int n = 0; n < 5; ++n)
      ASSERT_TRUE(files::replace(folder.path() + "/parent-" + std::to_string(n), "p", files::Sync::soon, err));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string childErr;
      const bool ok = files::replace(folder.path() + "/child", std::to_string(round), files::Sync::soon, childErr);
      files::waitForSyncs();
      _exit(ok && readAll(folder.path() + "/child") == std::to_string(round) ? 0 : 1);
    }
    int status = -1;
    pid_t done = 0;
    for (int tick = 0; tick < 3000 && done == 0; ++tick) {  // 30 s at most
      done = waitpid(child, &status, WNOHANG);
      if (done == 0) usleep(10000);
    }
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the child waited for syncs nobody runs (round " << round << ")";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << status;
  }
  files::waitForSyncs();
}

// A recording pruned as a newer one is kept: after a power cut at any moment either the old one
// is still there or the new one is whole on the disk, never neither.
TEST(Files, AFileRemovedAfterSyncsGoesOnlyOnceTheNewerOneIsOnTheDisk) {
  TempFolder folder("kobi-files-prune");
  const std::string older = folder.path() + "/run-1.txt", newer = folder.path() + "/run-2.txt";
  std::string err;
  ASSERT_TRUE(files::replace(older, "old run\n", files::Sync::now, err)) << err;
  const powercut::Disk start = powercut::readFolder(folder.path());
  powercut::OpLog ops;
  ASSERT_TRUE(files::replace(newer, "new run\n", files::Sync::soon, err)) << err;
  files::removeAfterSyncs(older);
  files::waitForSyncs();
  ops.stop();
  EXPECT_FALSE(std::filesystem::exists(older));
  const powercut::JournalModel model(start, ops.ops());
  for (size_t cut = 0; cut <= model.steps(); ++cut)
    for (const powercut::Disk& disk : model.statesAfter(cut)) {
      const bool oldThere = disk.count("run-1.txt") && disk.at("run-1.txt") == "old run\n";
      const bool newWhole = disk.count("run-2.txt") && disk.at("run-2.txt") == "new run\n";
      EXPECT_TRUE(oldThere || newWhole) << "cut after step " << cut;
    }
}

}  // namespace
