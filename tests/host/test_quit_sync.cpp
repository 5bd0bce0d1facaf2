// Quitting is the last moment a player's progress can reach the disk: what the settings hold is
// synced then (counted as the fsyncs files:: takes on the settings file or its copy), not merely
// written, and not left to the write-behind that holds a change back for up to a second.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../common/quiet_platform.h"
#include "../common/temp_folder.h"
#include "engine/base/files.h"
#include "game_host.h"
#include "replay.h"

namespace {

TEST(Quit, SyncsTheSettingsToTheDisk) {
  namespace files = engine::files;
  TempFolder folder("kobi-quit-sync");
  const std::string path = folder.path() + "/settings.txt";
  int synced = 0;
  {
    QuietPlatform platform;
    host::MeasuringGraphics graphics(KOBI_TEST_RESOURCES);
    engine::RecordingAudio audio;
    host::Options o;
    o.headless = true;
    o.settings = path;
    o.start = "Main_page";
    host::GameHost game(o, platform);
    ASSERT_TRUE(game.launch(graphics, audio, &audio, engine::Size(1024, 768)));
    for (int i = 0; i < 10; ++i) game.session().frame();
    game.settings().setInt("coins", 4321);
    game.session().frame();  // within the second of the last save: held back
    files::waitForSyncs();
    files::watchOps([&](const files::Op& op) {
      if (op.kind == files::Op::Kind::fsync && op.path.rfind(path, 0) == 0) ++synced;
    });
  }  // the game quits
  files::waitForSyncs();
  files::watchOps({});
  EXPECT_GT(synced, 0);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("coins=4321"), std::string::npos) << text;
}

}  // namespace
