// The local leaderboard: best ten distances, best first, kept in a file across launches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/journal_model.h"
#include "../common/temp_folder.h"
#include "engine/base/files.h"
#include "leaderboard.h"

namespace {

// Checks a distance table kept as a text file: a test puts files into a fresh temporary folder,
// opens host::Leaderboard on a path there and compares the table, the notices and the bytes left
// on disk. Opening another board on the same path stands in for the next launch. The expected
// files hold one result per line, highest first, closed by "#end N" where N counts the results.
// The last test records file operations and rebuilds the disks a power cut could leave.
class LeaderboardTest : public ::testing::Test {
 protected:
  TempFolder folder_{"kobi-leaderboard"};  // removed last, after what writes into it
  // Members are initialised in the order they are declared, so folder_ must come before dir_ and
  // dir_ before path_.
  const std::string dir_ = folder_.path();
  const std::string path_ = dir_ + "/board.txt";
  /// Files beside the board whose names start with "board.txt.damaged-".
  std::vector<std::string> keptAside() const {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind("board.txt.damaged-", 0) == 0) out.push_back(e.path().string());
    return out;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so "\r" and "\n" are compared exactly; a file
    // that cannot be opened reads as "".
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a board opens it.
  static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(LeaderboardTest, KeepsTheBestTenBestFirstAcrossLaunches) {
  {
    host::Leaderboard board(path_);
    // Thirteen results for ten places: 2, 1 and 0 drop out, while the equal 12s keep a place each.
    for (long long m : {5, 300, 12, 12, 7, 900, 1, 44, 650, 2, 88, 0, 3000}) board.report(m);
    const std::vector<long long> expected = {3000, 900, 650, 300, 88, 44, 12, 12, 7, 5};
    EXPECT_EQ(board.best(), expected);
    EXPECT_FALSE(board.report(4));    // below the tenth
    EXPECT_FALSE(board.report(5));    // a tie with the tenth does not push it out
    EXPECT_TRUE(board.report(6));
  }
  host::Leaderboard again(path_);
  const std::vector<long long> expected = {3000, 900, 650, 300, 88, 44, 12, 12, 7, 6};
  EXPECT_EQ(again.best(), expected);
  for (const auto& e : std::filesystem::directory_iterator(dir_))  // temporary files were renamed away
    EXPECT_EQ(e.path().string(), path_);
}

TEST_F(LeaderboardTest, ADamagedFileIsKeptAsideOnceAndTheBoardStartsAfresh) {
  // Only 120 and 45 are whole non-negative numbers: the others are a word, a negative, an empty
  // line, a value too large for long long and a number with text after it. The "#end" line is
  // absent too.
  const std::string damaged = "120\nhello\n-4\n\n99999999999999999999999\n45\n7 m\n";
  write(path_, damaged);
  testing::internal::CaptureStderr();
  {
    host::Leaderboard board(path_);
    EXPECT_EQ(board.best(), (std::vector<long long>{120, 45}));  // what could be read still counts
    EXPECT_EQ(board.noticeCount(), 1u);
    EXPECT_FALSE(board.report(-1));
  }
  EXPECT_EQ(read(path_), "120\n45\n#end 2\n");  // replaced at once by what could be read
  // The first start already rewrote the file, so later starts find nothing to report and set no
  // second copy aside.
  for (int start = 0; start < 4; ++start) EXPECT_EQ(host::Leaderboard(path_).noticeCount(), 0u);
  testing::internal::GetCapturedStderr();
  const auto kept = keptAside();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0]), damaged);
  host::Leaderboard board(path_);
  EXPECT_TRUE(board.report(60));
  EXPECT_EQ(read(path_), "120\n60\n45\n#end 3\n");
}

// One file to open: its exact bytes, the table expected from it, and whether a notice and a kept
// copy are expected.
struct BoardFile {
  const char* name;
  std::string text;
  std::vector<long long> best;
  bool damaged;
};

TEST_F(LeaderboardTest, FilesCutShortAreKnownAndOnesEditorsWroteAreRead) {
  // The byte-order mark is a literal of its own because the digits of "900" would otherwise be
  // read as part of the \xBF escape.
  const BoardFile cases[] = {
      {"as written", "900\n777\n500\n#end 3\n", {900, 777, 500}, false},
      {"crlf", "900\r\n300\r\n12\r\n#end 3\r\n", {900, 300, 12}, false},
      {"byte-order mark", "\xEF\xBB\xBF" "900\n777\n500\n#end 3\n", {900, 777, 500}, false},
      {"empty board", "#end 0\n", {}, false},
      {"last line cut", "900\n777\n50", {900, 777}, true},  // "50" of "500"
      {"cut after a line", "900\n777\n", {900, 777}, true},
      {"lines lost", "900\n#end 3\n", {900}, true},
      {"results after the end", "900\n#end 1\n5\n", {900, 5}, true},
  };
  for (const BoardFile& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies set aside by the previous case would otherwise be counted in this one.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    write(path_, c.text);
    testing::internal::CaptureStderr();
    host::Leaderboard board(path_);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(board.best(), c.best);
    EXPECT_EQ(board.noticeCount(), c.damaged ? 1u : 0u) << err;
    EXPECT_EQ(keptAside().size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
      EXPECT_NE(board.notice().find("damaged"), std::string::npos) << board.notice();
    }
  }
}

TEST_F(LeaderboardTest, APipeOrADeviceAtItsPathIsMovedAsideUnread) {
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "named pipe" : "symlink to /dev/zero");
    // Removing the folder deletes a link itself, not the device it points to.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    if (pipe)
      ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/dev/zero", path_);
    testing::internal::CaptureStderr();
    host::Leaderboard board(path_);  // neither blocks nor reads without end
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(board.best().empty());
    EXPECT_EQ(keptAside().size(), 1u);
    EXPECT_TRUE(board.report(77));
    EXPECT_EQ(read(path_), "77\n#end 1\n");
  }
}

TEST_F(LeaderboardTest, TemporaryFilesNeverWriteThroughAPlantedSymlink) {
  const std::string victim = dir_ + "/victim.txt";
  write(victim, "precious");
  std::vector<std::string> planted = {path_ + ".tmp"};
  // With the plain ".tmp" name, these links take forty names built from this process id and a
  // counter; a save that followed one would overwrite victim.txt.
  for (int n = 0; n < 40; ++n) planted.push_back(path_ + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n));
  for (const std::string& p : planted) std::filesystem::create_symlink(victim, p);
  host::Leaderboard board(path_);
  for (long long m : {10, 20, 30}) board.report(m);
  EXPECT_EQ(read(victim), "precious");
  // The results must also have reached the file, so a board that simply gave up saving would fail
  // here.
  EXPECT_EQ(host::Leaderboard(path_).best(), (std::vector<long long>{30, 20, 10}));
}

TEST_F(LeaderboardTest, ASaveThatFailsIsToldOnceUntilSavingWorksAgain) {
  const std::string folder = dir_ + "/data", path = folder + "/board.txt";
  std::filesystem::create_directory(folder);
  host::Leaderboard board(path);
  board.report(1);
  EXPECT_EQ(board.noticeCount(), 0u);
  std::filesystem::remove_all(folder);
  // Nothing can be created beneath a regular file, so each save fails whatever the user's
  // permissions.
  write(folder, "x");  // a file where the folder was
  testing::internal::CaptureStderr();
  for (long long m : {2, 3, 4}) EXPECT_TRUE(board.report(m));  // still counted, in memory
  EXPECT_EQ(board.noticeCount(), 1u);
  EXPECT_NE(board.notice().find("cannot save"), std::string::npos) << board.notice();
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  // One working save writes the whole table from memory, so 2, 3 and 4 reach the disk as well, and
  // the next failure is told again.
  board.report(5);
  EXPECT_EQ(host::Leaderboard(path).best(), (std::vector<long long>{5, 4, 3, 2, 1}));
  std::filesystem::remove_all(folder);
  write(folder, "x");
  board.report(6);
  EXPECT_EQ(board.noticeCount(), 2u);
  testing::internal::GetCapturedStderr();
}

TEST(LeaderboardPath, SitsBesideTheSettingsFile) {
  EXPECT_EQ(host::Leaderboard::pathFor("/home/p/.local/share/kobi/settings.txt"),
            "/home/p/.local/share/kobi/settings.leaderboard.txt");
  // Without an extension the suffix is simply appended; a bare file name gains "./".
  EXPECT_EQ(host::Leaderboard::pathFor("/tmp/s"), "/tmp/s.leaderboard.txt");
  EXPECT_EQ(host::Leaderboard::pathFor("progress.txt"), "./progress.leaderboard.txt");
}

// A power cut at any moment leaves the table as it was before or after the newest result, never
// less: every state the journal model says a cut may leave is opened as a board.
TEST_F(LeaderboardTest, APowerCutLeavesTheTableBeforeOrAfterTheNewestResult) {
  namespace files = engine::files;
  {
    host::Leaderboard board(path_);
    board.report(900);
    board.report(300);
  }
  // The starting snapshot must hold finished saves, since table 0 counts as durable from the first
  // cut.
  files::waitForSyncs();
  const powercut::Disk start = powercut::readFolder(dir_);
  powercut::OpLog ops;
  struct Table {
    std::vector<long long> best;
    // Positions in the operation log: from begun on the table may be found after a cut, from
    // durable on no older one may be.
    size_t begun, durable;
  };
  std::vector<Table> tables = {{{900, 300}, 0, 0}};
  {
    host::Leaderboard board(path_);
    for (long long m : {1200, 50, 700}) {
      const size_t begun = ops.size();
      board.report(m);
      if (m != 50) files::waitForSyncs();  // the second result is cut together with the third
      tables.push_back({board.best(), begun, m != 50 ? ops.size() : SIZE_MAX});
    }
  }
  ops.stop();
  // The wait after 700 also covers the save of 50, so both become durable at the same point.
  tables[2].durable = tables[3].durable;
  const powercut::JournalModel model(start, ops.ops());
  // Different cuts can leave identical disks; each disk is opened once and may show a table
  // allowed by any of those cuts.
  std::map<powercut::Disk, std::set<size_t>> allowed;
  for (size_t cut = 0; cut <= model.steps(); ++cut) {
    // lo is the newest table that must have survived, hi the newest whose report had begun. After
    // 1200 is durable and 50 has begun, lo is 1 and hi is 2, so the table with or without 50 is
    // accepted.
    size_t lo = 0, hi = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].begun <= cut) hi = i;
      if (tables[i].durable <= cut) lo = i;
    }
    for (const powercut::Disk& disk : model.statesAfter(cut))
      for (size_t i = lo; i <= hi; ++i) allowed[disk].insert(i);
  }
  // Guards against passing on an almost empty log, where hardly any states would be tried.
  ASSERT_GT(allowed.size(), 5u);
  int faults = 0;
  for (const auto& entry : allowed) {
    TempFolder after("kobi-leaderboard-cut");
    for (const auto& kv : entry.first) write(after.path() + "/" + kv.first, kv.second);
    testing::internal::CaptureStderr();
    std::vector<long long> found;
    {
      host::Leaderboard board(after.path() + "/board.txt");
      found = board.best();
    }
    // Opening a damaged state may write files, so pending syncs finish before the folder is
    // removed.
    files::waitForSyncs();
    testing::internal::GetCapturedStderr();
    bool ok = false;
    for (size_t i : entry.second) ok = ok || tables[i].best == found;
    std::string disk;
    for (const auto& kv : entry.first) disk += "\n" + kv.first + ":\n" + kv.second;
    EXPECT_TRUE(ok) << found.size() << " results; on the disk:" << disk;
    // The third mismatch ends the loop, which keeps the failure output short.
    if (!ok && ++faults > 2) break;
  }
}

}  // namespace
