// The player's files as a launching game opens them: a settings file that is a link is saved
// through the link, and a damaged configuration is told on screen, not on stderr alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../common/quiet_platform.h"
#include "../common/temp_folder.h"
#include "game_host.h"
#include "host_config.h"
#include "replay.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder is declared first because settings_ is built from its path, and so it is also
// destroyed last. Tests hold the launched game in a local, which ends before the platform,
// graphics and audio it was launched with.
class GameFilesTest : public ::testing::Test {
 protected:
  std::unique_ptr<host::GameHost> launch() {
    host::Options o;
    o.headless = true;
    o.settings = settings_;
    o.start = "Main_page";
    auto game = std::make_unique<host::GameHost>(o, platform_);
    if (!game->launch(graphics_, audio_, &audio_, engine::Size(1024, 768))) return nullptr;
    game->session().frame();
    return game;
  }
  TempFolder folder_{"kobi-game-files"};
  const std::string settings_ = folder_.path() + "/settings.txt";
  QuietPlatform platform_;
  host::MeasuringGraphics graphics_{KOBI_TEST_RESOURCES};
  engine::RecordingAudio audio_;
};

}  // namespace

TEST_F(GameFilesTest, ASettingsFileThatIsALinkIsSavedWhereItPointsAndStaysALink) {
  for (const char* target : {"synced/settings.txt", "synced/not-yet-there.txt"}) {
    SCOPED_TRACE(target);
    fs::remove_all(folder_.path() + "/synced");
    // Removes the link itself, not what it points to; create_symlink would throw if the name were
    // still taken.
    fs::remove(settings_);
    fs::create_directories(folder_.path() + "/synced");
    fs::create_symlink(target, settings_);  // relative: from the link's folder
    {
      auto game = launch();
      ASSERT_TRUE(game);
      game->settings().setInt("coins", 4321);
      game->settings().flush();
    }
    // A save that renamed a new file over the path would leave a plain file here and the target
    // without the coins.
    EXPECT_TRUE(fs::is_symlink(settings_));
    EXPECT_NE(fileText(folder_.path() + "/" + target).find("coins"), std::string::npos);
    EXPECT_EQ(launch()->settings().getInt("coins"), 4321);
  }
}

TEST_F(GameFilesTest, ADamagedConfigurationIsToldOnScreen) {
  struct Case {
    const char* conf;
    const char* told;
  } cases[] = {
      {"scores_url http://127.0.0.1:8090/\n", "is damaged: 1 line is not \"key = value\""},
      {"scores_url = ftp://example.org/\n",
       "scores_url in the configuration is not an http or https address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the launch reads it.
    std::ofstream(folder_.path() + "/kobi.conf", std::ios::trunc) << c.conf;
    testing::internal::CaptureStderr();
    auto game = launch();
    // Ends the capture before the ASSERT can leave the test; a capture still open would break the
    // next CaptureStderr.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(game);
    EXPECT_NE(game->services().notice().find(c.told), std::string::npos) << game->services().notice();
  }
}

// From two the way leads over an absolute link to one, then over a relative link that counts from
// the folder holding it, to a/real.txt. A plain file and a missing path come back unchanged. In
// the loop either link is accepted, since the test does not fix where the following stops.
TEST(LinkedFile, FollowsAChainOfLinksAndStopsAtALoop) {
  TempFolder folder("kobi-linked-file");
  const std::string d = folder.path();
  fs::create_directories(d + "/a");
  std::ofstream(d + "/a/real.txt") << "x";
  fs::create_symlink("a/real.txt", d + "/one");
  fs::create_symlink(d + "/one", d + "/two");
  fs::create_symlink("loop2", d + "/loop1");
  fs::create_symlink("loop1", d + "/loop2");
  EXPECT_EQ(host::linkedFile(d + "/two"), d + "/a/real.txt");
  EXPECT_EQ(host::linkedFile(d + "/a/real.txt"), d + "/a/real.txt");
  EXPECT_EQ(host::linkedFile(d + "/missing"), d + "/missing");
  const std::string loop = host::linkedFile(d + "/loop1");
  EXPECT_TRUE(loop == d + "/loop1" || loop == d + "/loop2") << loop;
}
