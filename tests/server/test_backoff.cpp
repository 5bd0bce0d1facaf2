// A failure that lasts: waits that grow to a ceiling, and one line in the log for a repeated
// error instead of one at every try.
#include <gtest/gtest.h>

#include <fstream>

#include "../common/temp_folder.h"
#include "backoff.h"
#include "scores_process.h"

using scores::Backoff;

TEST(Backoff, WaitsGrowToTheCeilingAndARepeatedErrorIsToldOnceAMinute) {
  Backoff b(0.5, 30);
  std::string tell;
  struct Step {
    double at;
    const char* error;  // nullptr: a success
    double wait;
    const char* told;
  } steps[] = {
      {0, "disk full", 0.5, "disk full"},
      {0.5, "disk full", 1, ""},
      {1.5, "disk full", 2, ""},
      {3.5, "disk full", 4, ""},
      {7.5, "disk full", 8, ""},
      {15.5, "disk full", 16, ""},
      {31.5, "disk full", 30, ""},
      {61.5, "disk full", 30, "(the error before: 6 more times) disk full"},  // a minute on: told again
      {91.5, "connection lost", 30, "connection lost"},                       // another error: told at once
      {121.5, nullptr, 0, ""},
      {122, "disk full", 0.5, "disk full"},  // after a success the waits begin again
      {122.5, "disk full", 1, ""},
      {123.5, nullptr, 0, "(the error before: 1 more times; it has passed)"},
  };
  for (const auto& s : steps) {
    if (s.error) {
      EXPECT_DOUBLE_EQ(b.failed(s.error, s.at, tell), s.wait) << s.at;
    } else {
      b.succeeded(tell);
    }
    EXPECT_EQ(tell, s.told) << s.at;
  }
}

TEST(Backoff, AVerifierOnABrokenDatabaseKeepsTryingQuietly) {
  TempFolder folder("kobi-backoff");
  const std::string broken = folder.path() + "/scores.sqlite";
  std::ofstream(broken) << std::string(8192, 'x');  // not a database
  std::string said;
  // It runs on (runToEnd stops it after 3 s) and says what is wrong once, not at every try.
  int status = ScoresProcess::runToEnd({KOBI_SCORES_BINARY, "verify", "--database", broken}, said, 3);
  EXPECT_EQ(status, -1) << "it ended by itself: " << said;
  size_t lines = 0;
  for (size_t at = said.find("not a database"); at != std::string::npos;
       at = said.find("not a database", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << said;
}
