// The careful file operations under the settings and the leaderboard: the read bound and the
// names damaged files are kept under.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../common/temp_folder.h"
#include "engine/base/files.h"

namespace {

namespace files = engine::files;
using files::Read;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Files, ReadRegularTakesAFileOfExactlyTheBoundAndNotOneByteMore) {
  TempFolder folder("kobi-files");
  const std::string path = folder.path() + "/f";
  const struct {
    size_t size;
    Read expected;
  } cases[] = {{0, Read::ok}, {99, Read::ok}, {100, Read::ok}, {101, Read::tooLarge}, {8192 + 100, Read::tooLarge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.size, 'x');
    std::string out = "old";
    int err = -1;
    EXPECT_EQ(files::readRegular(path, 100, out, err), c.expected);
    EXPECT_EQ(out, c.expected == Read::ok ? std::string(c.size, 'x') : "");
  }
}

TEST(Files, MoveAsideNeverReplacesAnEarlierDamagedCopy) {
  TempFolder folder("kobi-files");
  const std::string path = folder.path() + "/settings.txt";
  // Copies under the names of this second and the next ones, as an earlier start left them.
  std::set<std::string> earlier;
  const std::time_t now = std::time(nullptr);
  for (int ahead = 0; ahead < 3; ++ahead) {
    std::time_t t = now + ahead;
    std::tm tmv;
    localtime_r(&t, &tmv);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    for (const std::string& suffix : {std::string(), std::string("-2")}) {
      const std::string name = path + ".damaged-" + stamp + suffix;
      std::ofstream(name, std::ios::binary) << "earlier " << name;
      earlier.insert(name);
    }
  }
  std::ofstream(path, std::ios::binary) << "the damaged file";
  std::string moved;
  ASSERT_TRUE(files::moveAside(path, moved));
  EXPECT_EQ(earlier.count(moved), 0u) << moved;
  EXPECT_EQ(readAll(moved), "the damaged file");
  EXPECT_FALSE(std::filesystem::exists(path));
  for (const std::string& name : earlier) EXPECT_EQ(readAll(name), "earlier " + name);

  std::string kept;
  ASSERT_TRUE(files::keepCopyAside(path, "another", kept));
  EXPECT_EQ(earlier.count(kept), 0u);
  EXPECT_NE(kept, moved);
  EXPECT_EQ(readAll(moved), "the damaged file");
}

}  // namespace
