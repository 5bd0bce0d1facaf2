// Recorded runs: each run played leaves a recording beside the settings, and `kobi --replay`
// re-simulates it to the state hashes taken while it was played. A table of runs covers every
// kind of input (touches, the fade in from the main page, a monster fight with a continue, pause,
// background, purchases, keys and the pad). Every other build named in KOBI_REPLAY_BINARIES
// (colon-separated: other compilers and optimisation levels) and the native build, when the
// tests run against the web build, must replay each recording to the very same outcome.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_steps.h"
#include "kobi_process.h"

namespace {

namespace fs = std::filesystem;

// The bytes are read in binary mode so that later edits and searches work on exactly what the game
// wrote. A file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream closes on return, so the data is on disk before a program is started on the file. An
// earlier file of the same name is emptied first, as the tests below reuse one path for several
// cases.
void writeAll(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// The newest recording in "<settings>.runs/" ("" when there is none).
std::string newestRun(const std::string& settings) {
  // Newest means last in alphabetical order, so this relies on recording names that sort by age.
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code passed, a missing folder gives an empty iteration instead of an exception,
  // and so the "" result.
  for (const auto& e : fs::directory_iterator(settings + ".runs", ec)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names.empty() ? "" : names.back();
}

// What `program --replay file` printed and how it ended.
struct Replayed {
  // A raw wait status, to be read through WIFEXITED and WEXITSTATUS, not compared with an exit
  // code directly.
  int status = -1;
  std::string line, errors;
  // Null when the printed line is not valid JSON, so tests check it before looking inside.
  Json outcome;
};

// Only the first line of the output is kept and parsed. Output without a newline is taken whole,
// since find then returns npos, which substr reads as "to the end".
Replayed replayWith(const std::string& program, const std::string& file) {
  KobiProcess::Outcome o = KobiProcess::runProgram(program, {"--replay", file});
  Replayed r;
  r.status = o.status;
  r.errors = o.errors;
  r.line = o.output.substr(0, o.output.find('\n'));
  json_error_t err;
  r.outcome.reset(json_loads(r.line.c_str(), 0, &err));
  return r;
}

// An outcome without a "hashes" array gives an empty list, as jansson treats a null array as
// having no elements.
std::vector<std::string> hashesOf(const Json& outcome) {
  std::vector<std::string> out;
  size_t i;
  json_t* h;
  json_array_foreach(json_object_get(outcome.get(), "hashes"), i, h) out.push_back(json_string_value(h));
  return out;
}

// A missing key reads as 0, so the checks for a value above 0 also fail when the field is absent.
long long integer(const Json& j, const char* key) { return json_integer_value(json_object_get(j.get(), key)); }

// The other builds every recording must replay identically on.
std::vector<std::string> otherBuilds() {
  std::vector<std::string> out;
  if (KobiProcess::binary() != KOBI_BINARY) out.push_back(KOBI_BINARY);  // the web build against the native
  // An unset variable is read as an empty list. Empty items are dropped, so "a::b" gives just a
  // and b.
  const char* list = std::getenv("KOBI_REPLAY_BINARIES");
  std::stringstream ss(list ? list : "");
  std::string item;
  while (std::getline(ss, item, ':'))
    if (!item.empty()) out.push_back(item);
  return out;
}

// ---- Playing ------------------------------------------------------------------------------------------

void touch(KobiProcess& kobi, const char* phase, double x, double y) {
  // The coordinates must be passed as doubles, because "f" makes json_pack read a double from its
  // variable arguments. The parameter types convert whole numbers such as 900 on the way in.
  kobi.command(json_pack("{s:s,s:s,s:f,s:f}", "cmd", "touch", "phase", phase, "x", x, "y", y));
}
// Down and up are sent with no step between them, so no game time passes while the key is held.
void key(KobiProcess& kobi, const char* name) {
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "down"));
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "key", "name", name, "phase", "up"));
}
void padButton(KobiProcess& kobi, const char* button) {
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "pad", "button", button, "phase", "down"));
  kobi.command(json_pack("{s:s,s:s,s:s}", "cmd", "pad", "button", button, "phase", "up"));
}
// Nothing here lets the axis go again: a script that pushes one sends 0 for it when done.
void padAxis(KobiProcess& kobi, const char* axis, double value) {
  kobi.command(json_pack("{s:s,s:s,s:f}", "cmd", "pad", "axis", axis, "value", value));
}
// A button that is not there comes back with another tag, which is what the check looks for. True
// means that a button was found and tapped, not that the game did something with it.
bool press(KobiProcess& kobi, int tag, const std::string& picture) {
  NodeInfo b = visible_button(kobi, tag, picture);
  if (b.tag != tag) return false;
  kobi.tap(b.x, b.y);
  // One frame passes after the tap, so that callers look at the game after it has had a chance to
  // act on it.
  kobi.step(1.0 / 60);
  return true;
}
bool carDown(KobiProcess& kobi) {
  Json s = kobi.command(R"({"cmd":"state"})");
  return json_is_true(json_object_get(s.get(), "car_down"));
}
// Aims along the road while firing, in a sweep, for `seconds`; pays to continue when `pay`.
int fireFor(KobiProcess& kobi, double seconds, bool pay) {
  // Time is cut into half-second slices so that a downed car is noticed soon. Paying steps the
  // game further without advancing t, so a call can last longer than `seconds`. Returns how many
  // times the continue button was tapped.
  int continues = 0;
  touch(kobi, "began", 900, 150);
  for (double t = 0; t < seconds; t += 0.5) {
    kobi.step(0.5);
    // x runs from 700 up to 1000 and starts over every 2.5 s, y from 120 up to 520 about every 4.4
    // s. At t = 0.5 the aim is at (760, 165); at t = 2.5 x is back at 700 while y is at 345, so
    // the two do not wrap together.
    touch(kobi, "moved", 700 + std::fmod(t * 120, 300), 120 + std::fmod(t * 90, 400));
    if (pay && carDown(kobi)) {
      kobi.step(0.6);  // the prompt has slid in
      if (press(kobi, 1, "save.png")) ++continues;
      // The finger is put down again after the prompt, so that the next moves belong to a touch
      // that has begun.
      touch(kobi, "began", 900, 150);
    }
    if (kobi.screen() != "GameScene") break;
  }
  // Sent on every way out of the loop, also when the run has left GameScene, so no touch is left
  // open for the next step of a script.
  touch(kobi, "ended", 900, 150);
  return continues;
}

// One row of the table. `play` drives the live game and `check` looks at the replayed outcome and
// the raw text of the recording. A failed ASSERT inside `play` only returns from that function, so
// the test has to ask for fatal failures afterwards.
struct RunCase {
  const char* name;
  std::vector<std::pair<const char*, int>> settings;  // written before the run
  std::vector<std::string> options;                   // after --headless --settings
  std::function<void(KobiProcess&)> play;
  std::function<void(const Json& outcome, const std::string& recording)> check;
};

const std::vector<RunCase>& runCases() {
  static const std::vector<RunCase> cases = {
      {"short",
       {},
       {"--start", "GameScene", "--seed", "3"},
       [](KobiProcess& kobi) {
         kobi.step(1.2);
         ASSERT_TRUE(press(kobi, 6, "cross_red.png"));
         fireFor(kobi, 6, false);
       },
       [](const Json&, const std::string& recording) {
         EXPECT_NE(recording.find("\nt d "), std::string::npos);  // the finger moved
       }},
      {"monster_fight_and_continue",
       {{"car", 4}, {"gun", 4}, {"coins", 1000000}, {"comic_show", 1}},
       {"--start", "Main_page", "--seed", "11"},
       [](KobiProcess& kobi) {
         kobi.step(1.5);
         ASSERT_TRUE(press(kobi, 3, "m_3.png") || press(kobi, 3, ""));  // play: the run fades in
         kobi.step(1.5);
         for (int i = 0; i < 4; ++i) ASSERT_TRUE(press(kobi, 3, "buy_ingame.png"));  // rockets
         ASSERT_TRUE(press(kobi, 6, "cross_red.png"));
         int continues = 0;
         for (int i = 0; i < 60 && kobi.setting("distance") < 300; ++i) continues += fireFor(kobi, 2, true);
         ASSERT_EQ(kobi.setting("distance"), 300);  // the first monster holds the distance
         continues += fireFor(kobi, 20, true);
         // Then the car is left to the enemies: one more continue if none was needed yet, and
         // the end without paying.
         for (int i = 0; i < 240 && kobi.screen() == "GameScene"; ++i) {
           kobi.step(0.5);
           if (carDown(kobi) && continues == 0) {
             kobi.step(0.6);
             if (press(kobi, 1, "save.png")) ++continues;
           }
         }
         ASSERT_GE(continues, 1);
         ASSERT_EQ(kobi.screen(), "AfterGameScreen");
       },
       [](const Json& outcome, const std::string&) {
         EXPECT_GE(integer(outcome, "continues"), 1);
         EXPECT_EQ(integer(outcome, "score"), integer(outcome, "distance"));
         EXPECT_GE(integer(outcome, "distance"), 300);
         EXPECT_GT(integer(outcome, "coins_earned"), 0);
         EXPECT_GT(integer(outcome, "coins_spent"), 0);
       }},
      {"pause_background_and_purchase",
       {{"coins", 5000}},
       {"--start", "GameScene", "--seed", "5"},
       [](KobiProcess& kobi) {
         kobi.step(1.2);
         ASSERT_TRUE(press(kobi, 2, "buy_ingame.png"));
         ASSERT_TRUE(press(kobi, 6, "cross_red.png"));
         fireFor(kobi, 3, false);
         ASSERT_TRUE(press(kobi, 1, ""));  // the pause toggle
         kobi.step(1);
         kobi.command(R"({"cmd":"background"})");
         kobi.step(2);
         kobi.command(R"({"cmd":"foreground"})");
         kobi.step(0.5);
         ASSERT_TRUE(press(kobi, 6, "resume.png"));
         fireFor(kobi, 3, false);
         ASSERT_TRUE(press(kobi, 1, ""));
         ASSERT_TRUE(press(kobi, 5, "quit.png"));  // the run ends on the after-game screen
         kobi.step(1);
       },
       [](const Json& outcome, const std::string& recording) {
         EXPECT_NE(recording.find("\nbg\n"), std::string::npos);
         EXPECT_NE(recording.find("\nfg\n"), std::string::npos);
         EXPECT_GT(integer(outcome, "coins_spent"), 0);
       }},
      {"set_up_in_the_background",  // play pressed while the game is away: the run fades in later
       {{"comic_show", 1}},
       {"--start", "Main_page", "--seed", "5"},
       [](KobiProcess& kobi) {
         kobi.step(1.5);
         kobi.command(R"({"cmd":"background"})");
         ASSERT_TRUE(press(kobi, 3, "m_3.png"));
         kobi.step(1.5);
         kobi.command(R"({"cmd":"foreground"})");
         kobi.step(1.5);
         ASSERT_TRUE(press(kobi, 6, "cross_red.png"));
         fireFor(kobi, 4, false);
       },
       [](const Json&, const std::string& recording) {
         EXPECT_NE(recording.find("\nbg\n"), std::string::npos);  // the run began away
       }},
      {"focus_lost_in_play",  // the desktop window left: the run pauses, then is resumed
       {{"coins", 5000}},
       {"--start", "GameScene", "--seed", "11"},
       [](KobiProcess& kobi) {
         kobi.step(1.2);
         ASSERT_TRUE(press(kobi, 6, "cross_red.png"));
         fireFor(kobi, 2, false);
         kobi.command(R"({"cmd":"blur"})");
         kobi.step(1);
         ASSERT_TRUE(press(kobi, 6, "resume.png"));  // only there because the focus loss paused the run
         fireFor(kobi, 2, false);
         ASSERT_TRUE(press(kobi, 1, ""));
         ASSERT_TRUE(press(kobi, 5, "quit.png"));
         kobi.step(1);
       },
       [](const Json&, const std::string& recording) {
         EXPECT_NE(recording.find("\naway\n"), std::string::npos);
       }},
      {"keys_and_pad",
       {{"coins", 5000}},
       {"--start", "GameScene", "--seed", "9"},
       [](KobiProcess& kobi) {
         kobi.step(1.2);
         key(kobi, "Escape");  // closes the shop
         kobi.step(0.5);
         kobi.command(R"({"cmd":"pad","event":"added"})");
         padAxis(kobi, "leftx", 0.8);
         kobi.step(0.5);
         padAxis(kobi, "righttrigger", 1);  // fires at the cross
         kobi.step(1.5);
         padAxis(kobi, "lefty", -0.6);
         kobi.step(1.5);
         padAxis(kobi, "righttrigger", 0);
         padAxis(kobi, "leftx", 0);
         padAxis(kobi, "lefty", 0);
         padButton(kobi, "x");  // cannon
         kobi.step(1);
         padButton(kobi, "y");  // rocket
         kobi.step(1);
         key(kobi, "Space");
         kobi.step(0.5);
         key(kobi, "P");
         kobi.step(1);
         key(kobi, "Escape");  // resumes
         kobi.step(2);
       },
       [](const Json&, const std::string& recording) {
         EXPECT_NE(recording.find("\na d "), std::string::npos);  // the cross moved
         EXPECT_NE(recording.find("\np 6 cross_red.png back\n"), std::string::npos);
         EXPECT_NE(recording.find("\np 2 canon.png fire_cannon\n"), std::string::npos);
       }},
  };
  return cases;
}

// Plays one case on a fresh install; returns its recording's path and the final distance.
std::pair<std::string, long long> playCase(const RunCase& c, std::string& settingsFolder) {
  // A first launch writes the wanted settings and ends before its file is copied, so the played
  // run starts from a finished file. The copy lies in the test's own folder, so the recording
  // lands there too. A launch that fails gives an empty path and -1.
  KobiProcess setup;
  if (!setup.started()) return {"", -1};
  for (const auto& kv : c.settings) setup.set(kv.first, kv.second);
  setup.step(1.0 / 60);
  setup.finish();
  fs::create_directories(settingsFolder);
  const std::string settings = settingsFolder + "/settings.txt";
  fs::copy_file(setup.settingsPath(), settings, fs::copy_options::overwrite_existing);

  KobiProcess kobi(c.options, settings);
  if (!kobi.started()) return {"", -1};
  c.play(kobi);
  // Asked before quitting, as only a running game can answer. The replay must later arrive at the
  // same distance.
  const long long distance = kobi.setting("distance");
  kobi.command(R"({"cmd":"quit"})");
  // The game is finished before newestRun looks for the recording.
  kobi.finish();
  return {newestRun(settings), distance};
}

// The parameter is an index into runCases(), not the row itself.
class RecordedRuns : public ::testing::TestWithParam<size_t> {
 protected:
  // Must not call GetParam: RecordedRunFile runs this too, from TEST_F tests that have no
  // parameter.
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kobi-recorded-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    // With an error code, a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string folder_;
};

TEST_P(RecordedRuns, ReplayToTheHashesTakenWhilePlayedOnEveryBuild) {
  const RunCase& c = runCases()[GetParam()];
  auto [file, distance] = playCase(c, folder_);
  // Catches an ASSERT that failed inside the script, which ended the script but not playCase.
  if (HasFatalFailure()) return;
  ASSERT_FALSE(file.empty()) << "no recording was left beside the settings";
  const std::string recording = readAll(file);

  Replayed here = replayWith(KobiProcess::binary(), file);
  ASSERT_TRUE(here.outcome) << here.line << "\n" << here.errors;
  ASSERT_TRUE(KobiProcess::isOk(here.outcome.get())) << here.line;
  // WEXITSTATUS has a meaning only when WIFEXITED holds, so a replay killed by a signal fails
  // here.
  EXPECT_TRUE(WIFEXITED(here.status) && WEXITSTATUS(here.status) == 0);
  EXPECT_TRUE(json_is_true(json_object_get(here.outcome.get(), "matches_recording"))) << here.line;
  EXPECT_EQ(integer(here.outcome, "distance"), distance);
  // One hash a second of the run, all taken.
  const long long frames = integer(here.outcome, "frames");
  EXPECT_GT(frames, 60 * 3);
  // The division drops the unfinished second: 400 frames must give 6 hashes, with none for the
  // last 40 frames.
  EXPECT_EQ(hashesOf(here.outcome).size(), size_t(frames / 60));
  c.check(here.outcome, recording);

  // The whole printed lines are compared, so a difference in any field fails, not just one in the
  // hashes. With no other builds named, the loop does nothing.
  for (const std::string& other : otherBuilds()) {
    Replayed there = replayWith(other, file);
    EXPECT_EQ(there.line, here.line) << other << "\n" << there.errors;
  }
}

// Range leaves out its end, so five rows give the indices 0 to 4. The row names become test names,
// so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RecordedRuns, ::testing::Range(size_t(0), runCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return runCases()[i.param].name; });

// ---- One change, another outcome; damage refused ---------------------------------------------------------

// A recording whose inputs go on past the run's end (play again pressed on the after-game
// screen, more frames) replays only its run: the same outcome every time, the run's frames alone,
// never a new run on seeds of its own.
TEST_F(RecordedRuns, InputsPastTheRunsEndAreRefusedAndNeverStartAnotherRun) {
  const RunCase& ending = runCases()[2];  // ends on the after-game screen
  ASSERT_EQ(std::string(ending.name), "pause_background_and_purchase");
  const std::string file = playCase(ending, folder_).first;
  ASSERT_FALSE(file.empty());
  const std::string text = readAll(file);
  Replayed original = replayWith(KobiProcess::binary(), file);
  ASSERT_TRUE(KobiProcess::isOk(original.outcome.get())) << original.line;

  const size_t hashes = text.find("\nh ");
  const size_t endAt = text.rfind("\nend ");
  ASSERT_NE(hashes, std::string::npos);
  ASSERT_NE(endAt, std::string::npos);
  long frames = 0, inputs = 0, count = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + endAt, "\nend %ld %ld %ld", &frames, &inputs, &count), 3);
  const std::string longer = text.substr(0, hashes) + "\nf 120\np 3 sreplay.png\nf 600" +
                             text.substr(hashes, endAt - hashes) + "\nend " + std::to_string(frames + 720) + " " +
                             std::to_string(inputs + 1) + " " + std::to_string(count) + "\n";
  const std::string path = folder_ + "/longer.txt";
  writeAll(path, longer);
  Replayed once = replayWith(KobiProcess::binary(), path);
  Replayed again = replayWith(KobiProcess::binary(), path);
  // One run a recording: what follows its end is refused, the same on every replay (before, it
  // started a run with fresh seeds and each replay ended elsewhere).
  EXPECT_FALSE(KobiProcess::isOk(once.outcome.get())) << once.line;
  EXPECT_NE(once.line.find("goes on after it"), std::string::npos) << once.line << "\n" << once.errors;
  EXPECT_EQ(once.line, again.line);
}

// The recording of the short run, played once for the tests below.
class RecordedRunFile : public RecordedRuns {
 protected:
  // Runs before each test, so each one edits a recording played for it. The base class goes first
  // because it makes the folder that the run is written to. The unedited recording must replay
  // well, and its hashes are what the changed ones are compared with.
  void SetUp() override {
    RecordedRuns::SetUp();
    file_ = playCase(runCases()[0], folder_).first;
    ASSERT_FALSE(file_.empty());
    text_ = readAll(file_);
    Replayed r = replayWith(KobiProcess::binary(), file_);
    ASSERT_TRUE(KobiProcess::isOk(r.outcome.get())) << r.line;
    hashes_ = hashesOf(r.outcome);
  }
  std::string file_, text_;
  std::vector<std::string> hashes_;
};

// Replaces the first line starting with `prefix` by what `change` makes of it.
std::string changeLine(const std::string& text, const std::string& prefix,
                       const std::function<std::string(const std::string&)>& change) {
  // The match includes the newline before the line, so the very first line of a text is never
  // found; a caller who wants that one puts a newline in front. When nothing matches, the text
  // comes back unchanged.
  const size_t at = text.find("\n" + prefix);
  if (at == std::string::npos) return text;
  const size_t end = text.find('\n', at + 1);
  // With "a\ncar 1\nb" and the prefix "car ", at is 1 and end is 7: "a\n" is kept, `change` gets
  // "car 1" without its newline, and "\nb" follows.
  return text.substr(0, at + 1) + change(text.substr(at + 1, end - at - 1)) + text.substr(end);
}

// Each change leaves a well-formed recording, which must still be replayed to the end but arrive
// at other hashes. This shows that the hashes really depend on touches, frame lengths and
// settings.
TEST_F(RecordedRunFile, OneChangedInputFrameOrSettingReplaysToAnotherOutcome) {
  struct Change {
    const char* what;
    std::function<std::string(const std::string&)> apply;
  };
  const std::vector<Change> changes = {
      {"one touch moved elsewhere",
       [](const std::string& t) { return changeLine(t, "t d ", [](const std::string&) { return "t m 640 600"; }); }},
      {"one frame longer",
       [](const std::string& t) {
         // The first run of several frames after the first touch: its middle frame lasts 0.02 s.
         for (size_t at = t.find("\nf ", t.find("\nt b ")); at != std::string::npos; at = t.find("\nf ", at + 1)) {
           const size_t end = t.find('\n', at + 1);
           // `at` is the newline and "\nf " is three characters long, so the count starts at at +
           // 3.
           const long n = std::stol(t.substr(at + 3, end - at - 3));
           // Shorter runs are passed over: the split needs one frame before the changed one and at
           // least one after it.
           if (n < 3) continue;
           // The number of frames stays the same: a run of 10 becomes 1, 1 and 8, with the longer
           // step set for the second part only and the usual one restored for the rest.
           return t.substr(0, at) + "\nf 1\ns 0.0199999996\nf 1\ns 0.0166666675\nf " + std::to_string(n - 2) +
                  t.substr(end);
         }
         return t;
       }},
      {"one setting changed",
       [](const std::string& t) { return changeLine(t, "car ", [](const std::string&) { return "car 3"; }); }},
  };
  for (const Change& c : changes) {
    const std::string changed = c.apply(text_);
    // Makes sure the edit found its line; an unchanged text would replay to the same hashes and
    // say nothing.
    ASSERT_NE(changed, text_) << c.what;
    const std::string path = folder_ + "/changed.txt";
    writeAll(path, changed);
    Replayed r = replayWith(KobiProcess::binary(), path);
    ASSERT_TRUE(KobiProcess::isOk(r.outcome.get())) << c.what << ": " << r.line;
    EXPECT_NE(hashesOf(r.outcome), hashes_) << c.what;
    EXPECT_TRUE(json_is_false(json_object_get(r.outcome.get(), "matches_recording"))) << c.what;
  }
}

TEST_F(RecordedRunFile, DamagedRecordingsAreRefusedWithAReason) {
  std::string garbage;
  for (int i = 0; i < 5000; ++i) garbage += char((i * 7919 + 13) % 256);
  struct Damage {
    const char* what;
    std::string bytes;
    const char* error;  // a part of the reason given
  };
  const std::string lastLineCut = text_.substr(0, text_.rfind('\n', text_.size() - 2) + 1);
  std::string dropped = text_;
  const size_t move = dropped.find("\nt d ");
  dropped.erase(move, dropped.find('\n', move + 1) - move);
  const std::vector<Damage> damages = {
      {"cut in the middle", text_.substr(0, text_.size() / 2), "cut off"},
      {"without its last line", lastLineCut, "cut off"},
      {"one input missing", dropped, "do not match"},
      {"another format", changeLine("\n" + text_, "kobi-run", [](const std::string&) { return "kobi-run 4"; }).substr(1),
       "format 4"},
      {"the format before the player's key",
       changeLine("\n" + text_, "kobi-run", [](const std::string&) { return "kobi-run 1"; }).substr(1),
       "recording format 1 is not one this build reads (2 to 3)"},
      {"another game version",
       changeLine(text_, "version ", [](const std::string&) { return "version 0.9.0+000000000000"; }),
       "recorded by game version 0.9.0+000000000000"},
      {"oversized", text_ + std::string(9u << 20, '#'), "larger than"},
      {"garbage", garbage, "not a recorded run"},
      {"empty", "", "empty"},
  };
  for (const Damage& d : damages) {
    const std::string path = folder_ + "/damaged.txt";
    writeAll(path, d.bytes);
    Replayed r = replayWith(KobiProcess::binary(), path);
    ASSERT_TRUE(r.outcome) << d.what << ": " << r.line << "\n" << r.errors;
    EXPECT_TRUE(json_is_false(json_object_get(r.outcome.get(), "ok"))) << d.what;
    EXPECT_NE(KobiProcess::text(r.outcome.get(), "error").find(d.error), std::string::npos)
        << d.what << ": " << r.line;
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << d.what << ": status " << r.status;
  }
  Replayed missing = replayWith(KobiProcess::binary(), folder_ + "/none.txt");
  EXPECT_NE(KobiProcess::text(missing.outcome.get(), "error").find("no recording"), std::string::npos) << missing.line;
}

}  // namespace
