// Tests of the settings store: persistence, damaged files, the last-good copy,
// unwritable places and being killed mid-session.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/settings/settings_store.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kobi-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = (dir / "settings.txt").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
  }
  std::vector<fs::path> damagedCopies() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("settings.txt.damaged-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  static int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
  /// Every name in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  /// Names in the folder that replace()'s temporary files have.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> out;
    for (const std::string& n : names())
      if (n.find(".tmp") != std::string::npos) out.push_back(n);
    return out;
  }

  fs::path dir;
  std::string file;
};

TEST_F(SettingsTest, RoundTripKeepsEveryValueAndOddKeys) {
  const std::map<std::string, int> values = {
      {"coins", 500}, {"distance", 0}, {"neg", -42}, {"min", INT_MIN}, {"max", INT_MAX},
      {"odd = key\n%#", 7}, {"#hash", 8}, {" spaced ", 9}, {"", 10}};
  {
    SettingsStore s(file);
    for (const auto& kv : values) s.setInt(kv.first, kv.second);
    s.endFrame();
  }
  testing::internal::CaptureStderr();
  SettingsStore again(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.all(), values);
  EXPECT_EQ(again.getInt("min"), INT_MIN);
}

TEST_F(SettingsTest, MissingKeyReadsZeroAndWrittenZeroIsPresent) {
  {
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("coins"), 0);
    EXPECT_FALSE(s.has("coins"));
    s.setInt("coins", 0);
    EXPECT_TRUE(s.has("coins"));
    s.endFrame();
  }
  SettingsStore again(file);
  EXPECT_TRUE(again.has("coins"));  // a player who spent down to 0 is not a first launch
  EXPECT_EQ(again.getInt("coins"), 0);
  EXPECT_FALSE(again.has("gun"));
}

TEST_F(SettingsTest, WritesHappenBehindAtMostOnceASecondAndFlushWritesAtOnce) {
  double now = 100;
  SettingsStore s(file, [&now] { return now; });
  s.setInt("coins", 5);
  EXPECT_FALSE(fs::exists(file));  // write-behind: nothing before the end of the frame
  s.endFrame();
  EXPECT_EQ(SettingsStore(file).getInt("coins"), 5);  // the first change goes at once

  now += 0.5;
  s.setInt("distance", 1);
  s.endFrame();
  EXPECT_FALSE(SettingsStore(file).has("distance"));  // held: the last save is half a second old
  now += 0.49;
  s.endFrame();
  EXPECT_FALSE(SettingsStore(file).has("distance"));
  now += 0.02;
  s.endFrame();  // nothing new was set, but what was held goes once the second is over
  EXPECT_EQ(SettingsStore(file).getInt("distance"), 1);

  now += 0.1;
  s.setInt("coins", 6);
  s.flush();  // at once, whatever the time
  EXPECT_EQ(SettingsStore(file).getInt("coins"), 6);
  EXPECT_EQ(names(), (std::vector<std::string>{"settings.txt", "settings.txt.bak"}));  // no temporary file left

  now += 0.1;
  s.setInt("best_distance", 300);
  s.writeNow();  // at once too, only without a sync
  EXPECT_EQ(SettingsStore(file).getInt("best_distance"), 300);
}

TEST_F(SettingsTest, ValuesPlayedAsideAreNeverWrittenAndTheHeldOnesComeBack) {
  double now = 100;
  std::string fileBefore;
  {
    SettingsStore s(file, [&now] { return now; });
    s.setInt("coins", 700);
    s.setInt("gun", 2);
    now += 0.1;
    s.setInt("coins", 750);  // pending when the values go aside: saved first
    s.beginAside({{"coins", 1500}, {"gun", 4}});
    fileBefore = read(file);
    EXPECT_EQ(SettingsStore(file).getInt("coins"), 750);
    EXPECT_EQ(s.getInt("coins"), 1500);
    EXPECT_FALSE(s.has("distance"));
    s.setInt("coins", 99);  // what a run on the aside values does
    s.setInt("distance", 640);
    for (int i = 0; i < 5; ++i) {
      now += 1.5;
      s.endFrame();
      s.writeNow();
      s.flush();
    }
    EXPECT_EQ(read(file), fileBefore) << "nothing of the aside values reaches the file";
    s.endAside();
    EXPECT_EQ(s.getInt("coins"), 750);
    EXPECT_EQ(s.getInt("gun"), 2);
    EXPECT_FALSE(s.has("distance"));
    now += 1.5;
    s.endFrame();
    s.flush();
    EXPECT_EQ(read(file), fileBefore) << "back as it was: nothing new to save";
    s.beginAside({{"coins", 5}});
  }  // closed while aside: the held values stay as the file has them
  EXPECT_EQ(read(file), fileBefore);
  EXPECT_EQ(SettingsStore(file).getInt("coins"), 750);
}

struct DamageCase {
  const char* name;
  std::string content;             // the damaged main file
  const char* bak;                 // last-good copy, or null for none
  std::map<std::string, int> expected;
};

std::ostream& operator<<(std::ostream& o, const DamageCase& c) { return o << c.name; }

class DamagedFileTest : public SettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, KeepsReadableValuesKeepsFileAsideAndSaysSoOnce) {
  const DamageCase& c = GetParam();
  write(file, c.content);
  if (c.bak) write(file + ".bak", c.bak);

  testing::internal::CaptureStderr();
  std::map<std::string, int> got;
  std::string notice;
  {
    SettingsStore s(file);
    got = s.all();
    notice = s.notice();
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(notice + "\n", err);  // the host can show the player the same line

  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
  auto copies = damagedCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read(copies[0]), c.content);  // the damaged bytes, untouched
  EXPECT_NE(err.find(copies[0].string()), std::string::npos) << "the line names the kept copy: " << err;

  // The repaired file reads back cleanly and the kept copy stays.
  testing::internal::CaptureStderr();
  SettingsStore repaired(file);
  EXPECT_EQ(repaired.all(), c.expected);
  EXPECT_EQ(repaired.notice(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(damagedCopies().size(), 1u);
}

const char kBak[] = "#kobi-settings 1\ncoins=1000\ngun=1\nrocket=2\n#end 3\n";

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFileTest,
    ::testing::Values(
        DamageCase{"empty", "", nullptr, {}},
        DamageCase{"empty_with_bak", "", kBak, {{"coins", 1000}, {"gun", 1}, {"rocket", 2}}},
        // "coins=12" may be the front of "coins=1234": the cut line is not trusted.
        DamageCase{"cut_mid_line", "#kobi-settings 1\ngun=3\ncoins=12", kBak,
                   {{"coins", 1000}, {"gun", 3}, {"rocket", 2}}},
        DamageCase{"cut_mid_line_no_bak", "#kobi-settings 1\ngun=3\ncoins=12", nullptr, {{"gun", 3}}},
        DamageCase{"cut_at_line_end", "#kobi-settings 1\ncoins=1234\n", kBak,
                   {{"coins", 1234}, {"gun", 1}, {"rocket", 2}}},
        DamageCase{"count_mismatch", "#kobi-settings 1\ncoins=77\n#end 3\n", nullptr, {{"coins", 77}}},
        DamageCase{"garbage_bytes", std::string("\x00\xff\x13garbage\n\x89PNG\r\n\x1a", 16), nullptr, {}},
        DamageCase{"non_integer_value", "#kobi-settings 1\ncoins=12abc\ngun=3\ncar=\n#end 3\n", kBak,
                   {{"coins", 1000}, {"gun", 3}, {"rocket", 2}}},
        DamageCase{"overflow_values",
                   "#kobi-settings 1\ncoins=2147483648\ngun=-2147483649\ncar=2147483647\n"
                   "rocket=99999999999999999999\n#end 4\n",
                   nullptr, {{"car", 2147483647}}},
        DamageCase{"no_header", "coins=5\n#end 1\n", nullptr, {{"coins", 5}}}),
    [](const testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, LastGoodCopyRestoresWhatAFlushWrote) {
  {
    SettingsStore s(file);
    s.setInt("coins", 15500);
    s.setInt("coins_tag_add", 2);
    s.flush();
  }
  write(file, "");  // as after a power cut that lost the data of the last replace
  testing::internal::CaptureStderr();
  SettingsStore s(file);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.getInt("coins"), 15500);
  EXPECT_EQ(s.getInt("coins_tag_add"), 2);
  EXPECT_EQ(lines(err), 1);
  EXPECT_NE(err.find(".bak"), std::string::npos) << err;
}

TEST_F(SettingsTest, MissingFileWithLastGoodCopyIsRestored) {
  write(file + ".bak", kBak);
  testing::internal::CaptureStderr();
  { EXPECT_EQ(SettingsStore(file).getInt("coins"), 1000); }
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(SettingsStore(file).getInt("rocket"), 2);  // written back to the main file
}

TEST_F(SettingsTest, EachDamageIsKeptAsideUnderItsOwnName) {
  write(file, "first damage");
  testing::internal::CaptureStderr();
  { SettingsStore s(file); }
  write(file, "second damage");
  { SettingsStore s(file); }
  testing::internal::GetCapturedStderr();
  auto copies = damagedCopies();
  ASSERT_EQ(copies.size(), 2u);
  std::set<std::string> contents = {read(copies[0]), read(copies[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"first damage", "second damage"}));
}

TEST_F(SettingsTest, UnwritableFolderKeepsGoingInMemoryWithOneLine) {
  write(dir / "blocked", "x");  // a file where the folder should be
  const std::string path = (dir / "blocked" / "settings.txt").string();
  testing::internal::CaptureStderr();
  double now = 0;
  SettingsStore s(path, [&now] { return now; });
  for (int i = 1; i <= 50; ++i) {
    s.setInt("distance", i);
    s.endFrame();
    now += 1;  // every frame may write
  }
  s.flush();
  EXPECT_EQ(s.getInt("distance"), 50);
  EXPECT_FALSE(s.persisting());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_NE(err.find("cannot save"), std::string::npos) << err;

  // Once the folder can be made, the next change saves everything held in memory.
  fs::remove(dir / "blocked");
  testing::internal::CaptureStderr();
  s.setInt("coins", 9);
  now += 1;
  s.endFrame();
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1);  // "works again"
  EXPECT_TRUE(s.persisting());
  EXPECT_EQ(SettingsStore(path).all(), (std::map<std::string, int>{{"distance", 50}, {"coins", 9}}));
}

TEST_F(SettingsTest, UnreadablePathIsLeftUntouched) {
  fs::create_directory(file);  // a folder where the file should be: cannot be read nor replaced
  write(fs::path(file) / "keep", "mine");
  testing::internal::CaptureStderr();
  {
    SettingsStore s(file);
    s.setInt("coins", 3);
    s.endFrame();
    EXPECT_EQ(s.getInt("coins"), 3);
    EXPECT_FALSE(s.persisting());
  }
  EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(read(fs::path(file) / "keep"), "mine");
}

// What can sit at the settings path instead of a settings file. None of it may block start-up
// or be read without bound; each is moved aside whole and the last good copy comes back.
struct SpecialCase {
  const char* name;
  void (*plant)(const std::string& path);
};

std::ostream& operator<<(std::ostream& o, const SpecialCase& c) { return o << c.name; }

class SpecialFileTest : public SettingsTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileTest, IsMovedAsideUnreadAndTheLastGoodCopyComesBack) {
  GetParam().plant(file);
  write(file + ".bak", kBak);
  const auto planted = fs::symlink_status(file).type();

  testing::internal::CaptureStderr();
  std::map<std::string, int> got;
  unsigned notices = 0;
  {
    SettingsStore s(file);  // a blocking open or an unbounded read never gets past here
    got = s.all();
    notices = s.noticeCount();
    EXPECT_TRUE(s.persisting());
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got, (std::map<std::string, int>{{"coins", 1000}, {"gun", 1}, {"rocket", 2}}));
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_EQ(notices, 1u);

  auto kept = damagedCopies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs::symlink_status(kept[0]).type(), planted) << "the planted thing itself is kept aside";
  EXPECT_NE(err.find(kept[0].string()), std::string::npos) << err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_EQ(SettingsStore(file).getInt("coins"), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialFileTest,
    ::testing::Values(
        SpecialCase{"named_pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        SpecialCase{"symlink_to_dev_zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        SpecialCase{"regular_file_over_1_mib",
                    [](const std::string& p) {
                      std::string big = "#kobi-settings 1\n";
                      big += std::string(2 << 20, '#');
                      std::ofstream(p, std::ios::binary) << big;
                    }}),
    [](const testing::TestParamInfo<SpecialCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, TemporaryFilesNeverWriteThroughAPlantedSymlink) {
  const fs::path victim = dir / "victim.txt";
  write(victim, "precious");
  // Symlinks at the old fixed temporary names and at names this process could pick next.
  std::vector<std::string> planted = {file + ".tmp", file + ".bak.tmp"};
  for (int n = 0; n < 40; ++n) {
    planted.push_back(file + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n));
    planted.push_back(file + ".bak.tmp-" + std::to_string(getpid()) + "-" + std::to_string(n));
  }
  for (const std::string& p : planted) fs::create_symlink(victim, p);

  {
    SettingsStore s(file);
    for (int i = 1; i <= 5; ++i) {
      s.setInt("coins", i);
      s.endFrame();
    }
    s.flush();
  }
  EXPECT_EQ(read(victim), "precious");
  EXPECT_EQ(SettingsStore(file).getInt("coins"), 5);
  EXPECT_EQ(SettingsStore(file + ".bak").getInt("coins"), 5);
  for (const std::string& p : planted) EXPECT_TRUE(fs::is_symlink(p)) << p;  // left as they were
}

TEST_F(SettingsTest, SavingThatStartsFailingIsToldOnceAndAgainAfterItWorked) {
  const fs::path folder = dir / "data";
  const std::string path = (folder / "settings.txt").string();
  testing::internal::CaptureStderr();
  double now = 0;
  SettingsStore s(path, [&now] { return now += 1; });  // a second between saves: each may write
  s.setInt("coins", 1);
  s.endFrame();
  ASSERT_TRUE(s.persisting());
  EXPECT_EQ(s.noticeCount(), 0u);

  fs::remove_all(folder);
  write(folder, "x");  // a file where the folder should be: every save fails
  for (int i = 2; i < 10; ++i) {
    s.setInt("coins", i);
    s.endFrame();
  }
  EXPECT_EQ(s.noticeCount(), 1u);
  EXPECT_NE(s.notice().find("cannot save"), std::string::npos) << s.notice();

  fs::remove(folder);
  s.setInt("coins", 10);
  s.endFrame();
  EXPECT_TRUE(s.persisting());
  fs::remove_all(folder);  // and break it once more
  write(folder, "x");
  s.setInt("coins", 11);
  s.endFrame();
  EXPECT_EQ(s.noticeCount(), 2u);
  testing::internal::GetCapturedStderr();
}

TEST_F(SettingsTest, WriteSurvivesKillRightAfterTheFrame) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore s(file);
    s.setInt("coins", 4242);
    s.endFrame();
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SettingsStore(file).getInt("coins"), 4242);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The child writes frame after frame and reports each finished frame; it is killed
// wherever it happens to be. The file must hold at least the last reported frame
// and never read as damaged.
TEST_F(SettingsTest, KillAtAnyMomentLeavesACleanFileWithTheLastFrame) {
  for (int round = 0; round < 5; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      double now = 0;
      SettingsStore s(file, [&now] { return now; });  // a second a frame: every frame is written
      for (int frame = s.getInt("frame") + 1;; ++frame, now += 1) {
        s.setInt("frame", frame);
        s.setInt("other", -frame);
        s.endFrame();
        if (::write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
      }
    }
    close(fds[1]);
    int last = 0, got = 0;
    for (int i = 0; i < 200 + round * 37 && ::read(fds[0], &got, sizeof got) == sizeof got; ++i) last = got;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    testing::internal::CaptureStderr();
    SettingsStore s(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GE(s.getInt("frame"), last);
    EXPECT_EQ(s.getInt("other"), -s.getInt("frame"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{}) << "a killed writer's temporary file outlived the next start";
  }
}

// A process killed between creating its temporary file and renaming it leaves the file behind:
// the next start removes those of processes that are gone, and any older than a minute.
TEST_F(SettingsTest, TemporaryFilesOfKilledWritersAreRemovedAtStart) {
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), mine = std::to_string(getpid());
  struct Leftover {
    std::string name;
    bool symlink, old, removed;
  };
  const std::vector<Leftover> planted = {
      {"settings.txt.tmp-" + dead + "-3", false, false, true},
      {"settings.txt.bak.tmp-" + dead + "-4", false, false, true},
      {"settings.txt.tmp-" + mine + "-900", false, true, true},      // a minute old
      {"settings.txt.tmp-" + mine + "-901", false, false, false},    // this process may be writing it
      {"settings.txt.tmp-" + dead + "-5", true, false, false},       // not a file of ours
      {"settings.txt.tmp-" + dead, false, true, false},              // not the name we write
      {"settings.txt.tmp-" + dead + "-6x", false, true, false},
      {"other.txt.tmp-" + dead + "-7", false, true, false},
  };
  for (const Leftover& l : planted) {
    const fs::path p = dir / l.name;
    if (l.symlink)
      fs::create_symlink(dir / "nowhere", p);
    else
      write(p, "#kobi-settings 1\ncoins=1\n");
    if (l.old) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  }
  SettingsStore s(file);
  for (const Leftover& l : planted)
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / l.name)), !l.removed) << l.name;
}

// A save whose write fails (here: the file size limit, as a full disk would) removes its
// temporary file and leaves the settings file as it was.
TEST_F(SettingsTest, AFailedSaveLeavesNoTemporaryFileAndTheFileAsItWas) {
  { SettingsStore(file).setInt("coins", 7); }
  const std::string before = read(file);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small = {16, 16};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(3);
    SettingsStore s(file);
    s.setInt("coins", 8);
    s.flush();
    _exit(s.persisting() ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the save did not fail";
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  EXPECT_EQ(read(file), before);
}

// The writer never writes what its own reader refuses: a key too long, or one key too many.
TEST_F(SettingsTest, KeysThatWouldMakeTheFileUnreadableAreRefusedAndTheFileKept) {
  SettingsStore s(file);
  s.setInt("coins", 4000);
  s.flush();
  const std::string before = read(file);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(s.setInt(std::string(1 << 20, 'k'), 1));
  EXPECT_FALSE(s.setInt(std::string(SettingsStore::kMaxKeyLength + 1, 'k'), 1));
  EXPECT_NE(s.refusal(std::string(SettingsStore::kMaxKeyLength + 1, 'k')), "");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(err), 2) << err;
  EXPECT_NE(err.find("refused"), std::string::npos) << err;
  s.flush();
  EXPECT_EQ(read(file), before);

  // Longest keys, each byte escaped to three, until the store says no: the file still reads.
  const std::string longest(SettingsStore::kMaxKeyLength - 9, '=');
  int accepted = 0;
  testing::internal::CaptureStderr();
  while (accepted < 100000 && s.setInt(longest + std::to_string(100000000 + accepted), -2147483647 - 1)) ++accepted;
  testing::internal::GetCapturedStderr();
  ASSERT_LT(accepted, 100000);
  EXPECT_GT(accepted, 100);
  EXPECT_TRUE(s.setInt("coins", 5));  // a key already there can always change
  s.flush();
  EXPECT_LE(fs::file_size(file), size_t(1) << 20);
  testing::internal::CaptureStderr();
  SettingsStore again(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.all().size(), size_t(accepted) + 1);
  EXPECT_EQ(again.getInt("coins"), 5);
}

// The last-good copy is what a damaged file is restored from: a clean file always refreshes it.
TEST_F(SettingsTest, ACleanFileRefreshesTheLastGoodCopy) {
  const std::string clean = "#kobi-settings 1\ncoins=900\ngun=2\n#end 2\n";
  const char* baks[] = {nullptr, kBak, "", "#kobi-settings 1\ncoins=900\ngun=2\n#end 2\n"};
  for (const char* bak : baks) {
    SCOPED_TRACE(bak ? bak : "no copy");
    fs::remove(file + ".bak");
    write(file, clean);
    if (bak) write(file + ".bak", bak);
    testing::internal::CaptureStderr();
    { SettingsStore s(file); }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read(file + ".bak"), clean);
  }
}


// After a power cut the file may be older than its copy (the copy's rename reached the disk, the
// file's did not): of the two, the one with the higher save number wins, damaged or not.
struct NewerCopyCase {
  const char* name;
  const char* file;
  const char* bak;
  int coins;
  bool told;  // a damaged file is kept aside and told; an older intact one is just put right
};

class NewerCopyTest : public SettingsTest, public ::testing::WithParamInterface<NewerCopyCase> {};

TEST_P(NewerCopyTest, TheNewerOfTheFileAndItsCopyIsRead) {
  const NewerCopyCase& c = GetParam();
  write(file, c.file);
  write(file + ".bak", c.bak);
  testing::internal::CaptureStderr();
  {
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("coins"), c.coins);
    EXPECT_EQ(s.noticeCount() > 0, c.told) << s.notice();
  }
  testing::internal::GetCapturedStderr();
  SettingsStore again(file);  // and the file says so from now on
  EXPECT_EQ(again.getInt("coins"), c.coins);
  EXPECT_EQ(again.noticeCount(), 0u) << again.notice();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NewerCopyTest,
    ::testing::Values(
        NewerCopyCase{"older_file", "#kobi-settings 1\n#save 3\ncoins=10\n#end 1\n",
                      "#kobi-settings 1\n#save 5\ncoins=20\n#end 1\n", 20, false},
        NewerCopyCase{"newer_file", "#kobi-settings 1\n#save 5\ncoins=10\n#end 1\n",
                      "#kobi-settings 1\n#save 3\ncoins=20\n#end 1\n", 10, false},
        NewerCopyCase{"older_file_cut_short", "#kobi-settings 1\n#save 3\ncoins=10\n",
                      "#kobi-settings 1\n#save 5\ncoins=20\n#end 1\n", 20, true},
        NewerCopyCase{"newer_file_cut_short", "#kobi-settings 1\n#save 6\ncoins=10\n",
                      "#kobi-settings 1\n#save 5\ncoins=20\n#end 1\n", 10, true},
        NewerCopyCase{"files_without_numbers", "#kobi-settings 1\ncoins=10\n#end 1\n",
                      "#kobi-settings 1\ncoins=20\n#end 1\n", 10, false}),
    [](const testing::TestParamInfo<NewerCopyCase>& i) { return std::string(i.param.name); });

// Keys of every byte: each comes back from the file as it went in.
TEST_F(SettingsTest, KeysOfEveryByteComeBackFromTheFile) {
  std::map<std::string, int> values;
  for (int b = 0; b < 256; ++b) values[std::string("k") + char(b) + char(b) + "k"] = b;
  {
    SettingsStore s(file);
    for (const auto& kv : values) ASSERT_TRUE(s.setInt(kv.first, kv.second));
    s.flush();
  }
  testing::internal::CaptureStderr();
  SettingsStore again(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.all(), values);
}

// A raw byte our writer always escapes means the line was not written by us: that key is not
// read, the file counts as damaged and is kept aside, the rest is kept.
TEST_F(SettingsTest, ARawByteTheWriterEscapesMarksTheKeyAsDamaged) {
  for (const std::string& key : {std::string("a b"), std::string("a\tb"), std::string("a\x01" "b"),
                                std::string("a\x7f" "b"), std::string("a#b"), std::string("100%")}) {
    SCOPED_TRACE(key);
    fs::remove(file + ".bak");
    write(file, "#kobi-settings 1\ncoins=700\n" + key + "=5\n#end 2\n");
    testing::internal::CaptureStderr();
    {
      SettingsStore s(file);
      EXPECT_EQ(s.getInt("coins"), 700);
      EXPECT_FALSE(s.has(key));
      EXPECT_EQ(s.all().size(), 1u);
      EXPECT_EQ(s.noticeCount(), 1u);
      EXPECT_NE(s.notice().find("damaged"), std::string::npos) << s.notice();
    }
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

// A removed key is gone from memory, from the file and from its copy alike: a reload reads it
// as never written, and a damaged file restored from the copy does not bring it back.
TEST_F(SettingsTest, ARemovedKeyStaysGoneAfterAReloadAndARestoreFromTheCopy) {
  {
    double now = 100;
    SettingsStore s(file, [&now] { return now; });
    s.setInt("coins", 4000);
    s.setInt("upgrade_gun_seen", 1);
    s.setInt("odd = key", 3);
    s.flush();
    EXPECT_TRUE(s.remove("upgrade_gun_seen"));
    EXPECT_TRUE(s.remove("odd = key"));
    EXPECT_FALSE(s.remove("never_written"));
    EXPECT_FALSE(s.has("upgrade_gun_seen"));
    EXPECT_EQ(s.getInt("upgrade_gun_seen"), 0);
    now += 2;
    s.endFrame();  // written behind like a set
    EXPECT_EQ(SettingsStore(file).all(), (std::map<std::string, int>{{"coins", 4000}}));
    s.flush();
  }
  testing::internal::CaptureStderr();
  {
    SettingsStore again(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file keeps its form";
    EXPECT_FALSE(again.has("upgrade_gun_seen"));
    EXPECT_TRUE(again.setInt("upgrade_gun_seen", 2));  // and may come back when set again
  }
  EXPECT_EQ(SettingsStore(file).getInt("upgrade_gun_seen"), 2);
  {
    SettingsStore s(file);
    s.remove("upgrade_gun_seen");
    s.flush();
  }
  write(file, "#kobi-settings 1\ncoins=4");  // cut short: the copy is read instead
  testing::internal::CaptureStderr();
  SettingsStore restored(file);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(restored.has("upgrade_gun_seen"));
  EXPECT_EQ(restored.getInt("coins"), 4000);
}

// Removing gives back the room its key took: a full store takes a new key once one is removed.
TEST_F(SettingsTest, ARemovedKeyMakesRoomForANewOne) {
  SettingsStore s(file);
  const std::string longest(SettingsStore::kMaxKeyLength - 9, '=');
  int accepted = 0;
  testing::internal::CaptureStderr();
  while (accepted < 100000 && s.setInt(longest + std::to_string(100000000 + accepted), -2147483647 - 1)) ++accepted;
  const std::string fresh = longest + std::to_string(200000000);
  EXPECT_FALSE(s.setInt(fresh, 1));
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(s.remove(longest + std::to_string(100000000)));
  EXPECT_EQ(s.refusal(fresh), "");
  EXPECT_TRUE(s.setInt(fresh, 1));
  s.flush();
  testing::internal::CaptureStderr();
  SettingsStore again(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.all().size(), size_t(accepted));
}
