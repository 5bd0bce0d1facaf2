// The daily challenge's calendar and checks: UTC days and their dates, the grace after
// midnight, each day's own seeds, and why a start is not the day's.
#include <gtest/gtest.h>

#include <set>

#include "daily.h"

namespace daily = host::daily;

// The table runs both ways: dayNamed turns text into a day and dateOf turns that day back into the
// same text. The shape counts as well as the calendar: 2027-1-04 lacks a digit and is refused. So
// is 1999-12-31, a real date, while 2000-01-01 (day 10957) is taken.
TEST(DailyDates, DatesAndDaysGoBothWaysAndOnlyRealDatesAreDays) {
  const struct {
    const char* date;
    long long day;  // -1: not a date
  } cases[] = {
      {"2000-01-01", 10957}, {"2027-01-04", 20822}, {"2028-02-29", 21243}, {"2027-12-31", 21183},
      {"2027-02-29", -1},    {"2027-13-01", -1},    {"2027-00-10", -1},    {"2027-1-04", -1},
      {"2027-01-4x", -1},    {"1999-12-31", -1},    {"", -1},              {"2027/01/04", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const std::optional<long long> day = daily::dayNamed(c.date);
    if (c.day < 0) {
      EXPECT_FALSE(day);
      continue;
    }
    // ASSERT leaves the test here, so an empty optional is not dereferenced below.
    ASSERT_TRUE(day);
    EXPECT_EQ(*day, c.day);
    EXPECT_EQ(daily::dateOf(c.day), c.date);
  }
  EXPECT_EQ(daily::dayOf(20822LL * 86400), 20822);
  EXPECT_EQ(daily::dayOf(20822LL * 86400 - 1), 20821);
  // Plain integer division rounds toward zero and would give -1 / 86400 = 0; the day has to be
  // rounded down.
  EXPECT_EQ(daily::dayOf(-1), -1);  // before 1970 the day still begins at midnight
}

TEST(DailyDates, ARunIsTakenOnItsDayAndForTenMinutesAfterOnly) {
  // Day 20822 runs from second 1799020800 up to, but not including, 1799107200. A run is taken
  // from start through end + kGraceSeconds - 1.
  const long long day = 20822, start = day * 86400, end = start + 86400;
  const struct {
    long long now;
    bool taken;
  } cases[] = {
      {start - 1, false}, {start, true}, {end - 1, true}, {end + daily::kGraceSeconds - 1, true},
      {end + daily::kGraceSeconds, false}, {end + 86400, false},
  };
  for (const auto& c : cases) EXPECT_EQ(daily::takenAt(day, c.now), c.taken) << c.now - start;
}

TEST(DailyRoad, EveryDayHasItsOwnSeedsAndTheLoadoutsVary) {
  std::set<std::pair<uint32_t, uint32_t>> seeds;
  std::set<int> coins;
  for (long long day = 20800; day < 20900; ++day) {
    const engine::RunSeeds s = daily::seedsFor(day);
    seeds.insert({s.run, s.system});
    // Packs coins and gun into one number: 300 coins with gun 2 count as 3002. Two loadouts
    // falling on one number could only lower the count.
    coins.insert(daily::loadoutFor(day).coins * 10 + daily::loadoutFor(day).gun);
    EXPECT_EQ(daily::seedsFor(day).run, s.run) << "the same day, the same road";
  }
  EXPECT_EQ(seeds.size(), 100u);
  EXPECT_GT(coins.size(), 3u);
}

TEST(DailyRoad, AStartIsTheDaysOrRefusedWithWhatDiffers) {
  const long long day = 20822;
  const engine::RunSeeds seeds = daily::seedsFor(day);
  std::map<std::string, long long> start;
  for (const auto& [key, value] : daily::settingsFor(day, true)) start[key] = value;
  // Changes a copy, so one case does not reach the next; a key not yet there is added.
  auto with = [&](const std::string& key, long long value) {
    auto s = start;
    s[key] = value;
    return s;
  };
  auto without = [&](const std::string& key) {
    auto s = start;
    s.erase(key);
    return s;
  };
  // sound_on may differ from the day's start without a refusal. The car case uses 4, or 3 when the
  // day's car is already 4, so its value differs on any day.
  const struct {
    const char* what;
    engine::RunSeeds seeds;
    std::map<std::string, long long> start;
    const char* reason;  // "" when it is the day's
  } cases[] = {
      {"the day's", seeds, start, ""},
      {"muted", seeds, with("sound_on", 0), ""},
      {"another day's seeds", daily::seedsFor(day + 1), start, "seeds are not those of 2027-01-04"},
      {"one seed changed", {seeds.run, seeds.system + 1}, start, "seeds are not those of"},
      {"richer", seeds, with("coins", 250000), "coins 250000, not the day's"},
      {"a stronger car", seeds, with("car", 4 + (daily::loadoutFor(day).car == 4 ? -1 : 0)), "car"},
      {"a key more", seeds, with("from_comic", 1), "\"from_comic\", which the day's start does not hold"},
      {"a key less", seeds, without("rocket"), "without the day's rocket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = daily::refusal(day, c.seeds.run, c.seeds.system, c.start);
    if (!*c.reason)
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}
