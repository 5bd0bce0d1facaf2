// The player's files through the real binary: special files where progress should be, saving
// that starts failing mid-session, screenshots that cannot be written, and a kill straight after
// a purchase.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../common/temp_folder.h"
#include "e2e_steps.h"
#include "kobi_process.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  TempFolder folder{"kobi-e2e-files"};  // removed last, after what writes into it
  const std::string dir = folder.path();
  std::string notice(KobiProcess& kobi) {
    Json r = kobi.command(R"({"cmd":"bridge"})");
    return r ? KobiProcess::text(r.get(), "notice") : "";
  }
  int keptAside(const std::string& name) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind(name + ".damaged-", 0) == 0;
    return n;
  }
};

TEST_F(FilesTest, NamedPipesAtTheSettingsAndLeaderboardPathsDoNotHoldUpStartUp) {
  const std::string settings = dir + "/settings.txt";
  ASSERT_EQ(mkfifo(settings.c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir + "/settings.leaderboard.txt").c_str(), 0644), 0);
  KobiProcess kobi({"--start", "Main_page"}, settings);
  ASSERT_TRUE(kobi.started());
  EXPECT_EQ(kobi.screen(), "Main_page");  // an answer at all means start-up went through
  EXPECT_EQ(kobi.setting("coins"), 500);   // a fresh start, seeded
  EXPECT_NE(notice(kobi).find("not a regular file"), std::string::npos) << notice(kobi);
  EXPECT_EQ(kobi.finish(), 0);
  EXPECT_EQ(keptAside("settings.txt"), 1);
  EXPECT_EQ(keptAside("settings.leaderboard.txt"), 1);
  EXPECT_TRUE(fs::is_regular_file(settings));
}

TEST_F(FilesTest, SavingThatStartsFailingMidSessionIsShownToThePlayer) {
  const std::string data = dir + "/data";
  fs::create_directory(data);
  KobiProcess kobi({"--start", "Main_page"}, data + "/settings.txt");
  ASSERT_TRUE(kobi.started());
  kobi.step(0.5);
  EXPECT_EQ(notice(kobi), "");
  fs::remove_all(data);
  std::ofstream(data) << "x";  // a file where the folder was: nothing can be saved now
  kobi.set("coins", 1234);
  kobi.step(0.1);
  EXPECT_NE(notice(kobi).find("cannot save"), std::string::npos) << notice(kobi);
  EXPECT_EQ(kobi.setting("coins"), 1234);  // the game goes on in memory
}

TEST_F(FilesTest, AScreenshotThatCannotBeWrittenAnswersAnError) {
  KobiProcess kobi({"--start", "Main_page"});
  ASSERT_TRUE(kobi.started());
  kobi.step(0.5);
  for (const char* path : {"/dev/full", "/nonexistent-folder/shot.png"}) {
    SCOPED_TRACE(path);
    Json r = kobi.command(std::string(R"({"cmd":"screenshot","path":")") + path + "\"}");
    ASSERT_TRUE(r);
    EXPECT_FALSE(KobiProcess::isOk(r.get()));
    EXPECT_FALSE(KobiProcess::text(r.get(), "error").empty());
  }
  const std::string good = dir + "/shot.png";
  EXPECT_TRUE(KobiProcess::isOk(kobi.command(R"({"cmd":"screenshot","path":")" + good + "\"}").get()));
  EXPECT_GT(fs::file_size(good), 1000u);
}

// An upgrade is on the disk the moment it is bought: a kill right after the tap keeps it, even
// within the second the write-behind would have held it back.
TEST_F(FilesTest, AnUpgradeBoughtAndAKillAtOnceKeepsTheLevel) {
  const std::string settings = dir + "/settings.txt";
  {
    KobiProcess kobi({"--start", "Store"}, settings);
    ASSERT_TRUE(kobi.started());
    kobi.step(0.6);
    ASSERT_TRUE(KobiProcess::isOk(kobi.set("coins", 3500).get()));
    kobi.step(1.0 / 60);
    const NodeInfo upgrade = visible_button(kobi, 1, "upgrade.png");  // the cannon's next step
    ASSERT_EQ(upgrade.tag, 1);
    ASSERT_TRUE(KobiProcess::isOk(kobi.tap(upgrade.x, upgrade.y).get()));
    kobi.step(1.0 / 60);
    kobi.kill(SIGKILL);
    kobi.finish();
  }
  KobiProcess again({"--start", "Main_page"}, settings);
  EXPECT_EQ(again.setting("cannon"), 2) << again.errors();
  EXPECT_EQ(again.setting("coins"), 500);
  EXPECT_EQ(again.finish(), 0);
}

}  // namespace
