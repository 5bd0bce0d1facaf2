// The window game (on SDL's dummy video driver, so no display is needed): the window's
// size, position and fullscreen state are kept for the next launch, and --size still wins.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/temp_folder.h"
#include "kobi_process.h"

namespace {

namespace fs = std::filesystem;

class WindowTest : public ::testing::Test {
 protected:
  TempFolder folder_{"kobi-window-e2e"};  // removed last, after what writes into it
  const std::string dir_ = folder_.path();
  std::string settings() const { return dir_ + "/settings.txt"; }
  std::string state() const { return dir_ + "/settings.window.txt"; }

  /// Runs the window game until it has played its first frames (the settings file appears),
  /// then closes it as the window manager would; the exit status.
  int play(std::vector<std::string> extra, const std::string& audioDriver = "dummy") {
    std::vector<std::string> args = {KOBI_BINARY, "--settings", settings()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=" + audioDriver, "HOME=" + dir_};
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("SDL_", 0) != 0 && v.rfind("HOME=", 0) != 0) env.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::remove(settings().c_str());
    pid_t pid = 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid, KOBI_BINARY, &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    for (int i = 0; i < 6000 && !fs::exists(settings()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, SIGTERM);  // SDL turns it into a quit event
    int status = -1;
    ::waitpid(pid, &status, 0);
    return status;
  }
  std::string errors() const { return dir_ + "/err.txt"; }
  std::string saved() const {
    std::ifstream in(state());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void remember(const std::string& text) { std::ofstream(state()) << text; }
};

TEST_F(WindowTest, TheWindowIsRememberedAndSizeWins) {
  int status = play({"--size", "800x600"});
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string text = saved();
  EXPECT_NE(text.find("width = 800\n"), std::string::npos) << text;
  EXPECT_NE(text.find("height = 600\n"), std::string::npos) << text;
  EXPECT_NE(text.find("fullscreen = 0\n"), std::string::npos) << text;

  // The next launch opens the window as it was left, position and all.
  remember("width = 900\nheight = 700\nx = 15\ny = 25\nfullscreen = 0\n");
  play({});
  text = saved();
  EXPECT_NE(text.find("width = 900\nheight = 700\nx = 15\ny = 25\n"), std::string::npos) << text;

  // --size wins over what was remembered, and is remembered in its turn.
  play({"--size", "640x480"});
  text = saved();
  EXPECT_NE(text.find("width = 640\nheight = 480\n"), std::string::npos) << text;

  // Left fullscreen: fullscreen again, with the windowed size kept for when it is switched off.
  remember("width = 700\nheight = 500\nfullscreen = 1\n");
  play({});
  text = saved();
  EXPECT_NE(text.find("fullscreen = 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("width = 700\nheight = 500\n"), std::string::npos) << text;

  // The game's own progress never holds window state.
  std::ifstream progress(settings());
  std::stringstream p;
  p << progress.rdbuf();
  EXPECT_EQ(p.str().find("width"), std::string::npos);
  EXPECT_EQ(p.str().find("fullscreen"), std::string::npos);
}

}  // namespace

namespace {

// Without a sound card (none on the test machines; where there is one, nothing is said at all)
// the sound drivers' own lines stay out of the player's terminal: one line tells what happened.
TEST_F(WindowTest, NoSoundCardIsToldInOneLine) {
  ASSERT_EQ(play({"--size", "640x480"}, "alsa"), 0);
  std::ifstream in(errors());
  std::string line, all;
  int lines = 0;
  while (std::getline(in, line)) {
    all += line + "\n";
    if (line.find("==") == 0 || line.find("LeakSanitizer") != std::string::npos) continue;  // sanitizers' own
    ++lines;
  }
  EXPECT_EQ(all.find("ALSA lib"), std::string::npos) << all;
  EXPECT_LE(lines, 1) << all;
}

}  // namespace
