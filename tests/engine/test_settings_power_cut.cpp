// A power cut at any moment of a session leaves the settings the player had before or after the
// last flushed change, never less. files:: reports every step it takes on the disk; the journal
// model lists every state the disk may be found in after a cut, and the store is opened on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../common/journal_model.h"
#include "../common/temp_folder.h"
#include "engine/base/files.h"
#include "engine/settings/settings_store.h"

namespace {

namespace files = engine::files;
using engine::SettingsStore;
using Values = std::map<std::string, int>;
using powercut::Disk;
using powercut::JournalModel;
using powercut::readFolder;

// A session's saves as the player would count them: each with the step it began at (the first
// file made with its values) and, for a flush waited for, the step by which it was on the disk.
struct Save {
  Values values;
  bool flushed;
  size_t begun;
  size_t durable;  // SIZE_MAX: not waited for
};

// Whether `text` holds every value of `values` as the settings file writes them.
bool holds(const std::string& text, const Values& values) {
  for (const auto& kv : values)
    if (text.find("\n" + kv.first + "=" + std::to_string(kv.second) + "\n") == std::string::npos) return false;
  return true;
}

class Session {
 public:
  explicit Session(const std::string& folder) : file_(folder + "/settings.txt") {}

  /// Runs the session of a player who buys coins, plays, buys an upgrade and ends the run straight
  /// after, takes another device's progress (a key removed), and quits, with every step on the disk watched; returns the saves the player saw.
  std::vector<Save> run(powercut::OpLog& ops) {
    std::vector<Save> saves;
    double now = 100;
    {
      SettingsStore s(file_, [&] { return now; });
      saves.push_back({s.all(), true, 0, 0});
      auto flushed = [&](bool wait) {
        const size_t begun = ops.size();
        s.flush();
        if (wait) files::waitForSyncs();
        saves.push_back({s.all(), true, begun, wait ? ops.size() : SIZE_MAX});
      };
      auto writtenBehind = [&] {
        now += 2;
        const size_t begun = ops.size();
        s.endFrame();
        saves.push_back({s.all(), false, begun, SIZE_MAX});
      };
      s.setInt("coins", 915000);  // a coin pack bought
      flushed(true);
      s.setInt("gun", 2);  // written behind in a run
      writtenBehind();
      s.setInt("coins", 900000);  // an upgrade bought, while the write-behind is unsynced
      s.setInt("gun", 3);
      flushed(false);
      s.setInt("distance", 1200);  // the run's end at once, while the upgrade's sync is under way
      s.setInt("coins", 900040);
      flushed(true);
      s.remove("gun");  // the board's progress taken: a key this device had and the board has not
      s.setInt("coins", 12000);
      flushed(true);
      s.setInt("sound_on", 0);
      writtenBehind();
      s.setInt("sound_on", 1);  // quit
      flushed(false);
    }
    ops.stop();
    saves.back().durable = ops.size();  // the store waits for its syncs as it closes
    // A save begins where its first file is made: a flush may first wait for the one before.
    const std::vector<files::Op> steps = ops.ops();
    for (size_t i = 1; i < saves.size(); ++i) {
      size_t at = saves[i].begun;
      while (at < steps.size() && !(steps[at].kind == files::Op::Kind::create && holds(steps[at].data, saves[i].values)))
        ++at;
      saves[i].begun = at;
    }
    return saves;
  }

 private:
  std::string file_;
};

TEST(SettingsPowerCut, EveryCutLeavesTheStateBeforeOrAfterTheLastFlush) {
  TempFolder folder("kobi-power-cut");
  const std::string file = folder.path() + "/settings.txt";
  {
    SettingsStore first(file);  // progress from an earlier session, long on the disk
    first.setInt("coins", 500);
    first.setInt("gun", 1);
    first.flush();
  }
  const Disk start = readFolder(folder.path());
  powercut::OpLog ops;
  const std::vector<Save> saves = Session(folder.path()).run(ops);
  const JournalModel model(start, ops.ops());

  // Each possible disk with the saves a player may find on it: the newest flush begun if it is
  // on the disk, else the flush before it, and anything saved since.
  std::map<Disk, std::set<size_t>> allowed;
  for (size_t cut = 0; cut <= model.steps(); ++cut) {
    size_t hi = 0, last = 0, before = 0;
    for (size_t i = 0; i < saves.size(); ++i) {
      if (saves[i].begun > cut) continue;
      hi = i;
      if (saves[i].flushed) {
        before = last;
        last = i;
      }
    }
    const size_t lo = saves[last].durable <= cut ? last : before;
    for (const Disk& disk : model.statesAfter(cut))
      for (size_t i = lo; i <= hi; ++i) allowed[disk].insert(i);
  }
  ASSERT_GT(allowed.size(), 10u) << "the model found too few states to say anything";

  int checked = 0;
  for (const auto& entry : allowed) {
    // A state allowed with different saves at different cuts may come back as any of them.
    TempFolder after("kobi-power-cut-after");
    for (const auto& kv : entry.first) std::ofstream(after.path() + "/" + kv.first, std::ios::binary) << kv.second;
    testing::internal::CaptureStderr();
    Values found;
    {
      SettingsStore s(after.path() + "/settings.txt");
      found = s.all();
    }
    testing::internal::GetCapturedStderr();
    bool ok = false;
    for (size_t i : entry.second) ok = ok || saves[i].values == found;
    std::string files;
    for (const auto& kv : entry.first) files += "\n" + kv.first + ":\n" + kv.second;
    std::string wanted;
    for (size_t i : entry.second) wanted += " " + std::to_string(i);
    EXPECT_TRUE(ok) << "coins " << (found.count("coins") ? found["coins"] : -1) << ", saves allowed:" << wanted
                    << "; on the disk:" << files;
    if (!ok && ++checked > 3) break;  // a few examples are enough to see the fault
  }
}

}  // namespace
