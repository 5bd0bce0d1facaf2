// The local leaderboard: best ten distances, best first, kept in a file across launches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "leaderboard.h"

namespace {

class LeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kobi-leaderboard-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/board.txt";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    std::remove((path_ + ".tmp").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, path_;
};

TEST_F(LeaderboardTest, KeepsTheBestTenBestFirstAcrossLaunches) {
  {
    host::Leaderboard board(path_);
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
  EXPECT_NE(access((path_ + ".tmp").c_str(), F_OK), 0);  // the temporary file was renamed away
}

TEST_F(LeaderboardTest, DamagedLinesAreSkippedNotFatal) {
  {
    std::ofstream f(path_);
    f << "120\nhello\n-4\n\n99999999999999999999999\n45\n7 m\n";
  }
  host::Leaderboard board(path_);
  const std::vector<long long> expected = {120, 45};
  EXPECT_EQ(board.best(), expected);
  EXPECT_FALSE(board.report(-1));
}

TEST(LeaderboardPath, SitsBesideTheSettingsFile) {
  EXPECT_EQ(host::Leaderboard::pathFor("/home/p/.local/share/kobi/settings.txt"),
            "/home/p/.local/share/kobi/settings.leaderboard.txt");
  EXPECT_EQ(host::Leaderboard::pathFor("/tmp/s"), "/tmp/s.leaderboard.txt");
  EXPECT_EQ(host::Leaderboard::pathFor("progress.txt"), "./progress.leaderboard.txt");
}

}  // namespace
