// End-to-end: a damaged settings file at launch. The game starts, keeps what it could read (or
// the last good copy), keeps the damaged bytes aside beside the file, tells the player, and
// leaves a clean file that the next launch reads without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kobi_process.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void writeAll(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

std::vector<fs::path> damagedCopies(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("settings.txt.damaged-", 0) == 0) out.push_back(e.path());
  return out;
}

struct Damage {
  const char* name;
  std::string content;  // the damaged settings file
  std::string bak;      // the last good copy beside it ("" for none)
  long long coins, gun;  // what the game must go on with (a lost balance is seeded afresh)
};

std::ostream& operator<<(std::ostream& o, const Damage& d) { return o << d.name; }

class DamagedSettings : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSettings, TheGameGoesOnWithWhatItCouldReadAndKeepsTheDamagedBytes) {
  const Damage& d = GetParam();
  KobiProcess first;  // makes the folder; its own fresh file is replaced below
  ASSERT_TRUE(first.started());
  first.finish();
  const fs::path settings = first.settingsPath();
  const fs::path folder = settings.parent_path();
  for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
  writeAll(settings, d.content);
  if (!d.bak.empty()) writeAll(settings.string() + ".bak", d.bak);

  KobiProcess kobi({}, settings);
  EXPECT_EQ(kobi.setting("coins"), d.coins) << kobi.errors();
  EXPECT_EQ(kobi.setting("gun"), d.gun);
  Json bridge = kobi.command(R"({"cmd":"bridge"})");
  EXPECT_NE(KobiProcess::text(bridge.get(), "notice").find("damaged"), std::string::npos) << "the player is told";
  kobi.step(0.5);
  EXPECT_EQ(kobi.screen(), "IntroLayer");

  std::vector<fs::path> copies = damagedCopies(folder);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readAll(copies[0]), d.content) << "the damaged bytes are kept as they were";
  const std::string errors = kobi.errors();
  EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;
  EXPECT_NE(errors.find(copies[0].string()), std::string::npos) << "the line names the kept copy: " << errors;
  EXPECT_EQ(kobi.finish(), 0);

  KobiProcess again({}, settings);
  EXPECT_EQ(again.setting("coins"), d.coins);
  EXPECT_EQ(again.setting("gun"), d.gun);
  again.finish();
  EXPECT_EQ(again.errors().find("damaged"), std::string::npos) << again.errors();
  EXPECT_EQ(damagedCopies(folder).size(), 1u);
}

const std::string kGood = "#kobi-settings 1\ncoins=777\ngun=2\n#end 2\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettings,
    ::testing::Values(Damage{"CutOffInTheBalance", "#kobi-settings 1\ngun=3\ncoins=12", "", 500, 3},
                      Damage{"GarbageWithALastGoodCopy", std::string("\x00\x13garbage\xff\n", 11), kGood, 777, 2},
                      Damage{"ANumberOutOfRangeWithALastGoodCopy",
                             "#kobi-settings 1\ncoins=99999999999\ngun=4\n#end 2\n", kGood, 777, 4}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

}  // namespace
