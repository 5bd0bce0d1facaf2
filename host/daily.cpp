// The day's seeds and loadout, and the checks the scores server makes of a daily run.
#include "daily.h"

#include <cstdio>

#include "AppDelegate.h"
#include "engine/settings/settings_store.h"
#include "recording.h"

namespace host::daily {
namespace {

// Changing this text (or the table) gives every day a new road: runs of the old ones no longer
// check, so do it only with a new game version.
constexpr const char* kSeedText = "kobi daily road 1\n";

// The gun at level 1 or 2, the cannon and the rocket at 3 or 4, and coins for the run's shop
// (cannons and rockets for the monster fights): careful players win the first fights and end
// on the road between them, each at a distance of their own, rather than all in one fight (the
// road stands still while a monster fights) or in the witch burst at 1,275 m, where stronger
// guns end. Each row ends the careful bench bot in a span of its own, 630 to 1,300 m.
const Loadout kLoadouts[] = {
    {1, 3, 4, 4, 1000}, {1, 2, 4, 4, 1000}, {1, 4, 3, 3, 1000}, {1, 1, 4, 4, 2500},
    {1, 3, 4, 4, 2500}, {2, 1, 4, 3, 2500}, {1, 4, 4, 4, 1500},
};

// The first 16 hex digits of the day's hash, as a number.
uint64_t dayHash(long long day) {
  const std::string hex = hashOf(kSeedText + dateOf(day));
  return std::stoull(hex.substr(0, 16), nullptr, 16);
}

}  // namespace

engine::RunSeeds seedsFor(long long day) {
  const uint64_t h = dayHash(day);
  return engine::RunSeeds{uint32_t(h >> 32), uint32_t(h)};
}

Loadout loadoutFor(long long day) {
  // From another part of the hash than the seeds, so the loadouts do not follow the weekdays.
  const std::string hex = hashOf(kSeedText + dateOf(day));
  const uint64_t pick = std::stoull(hex.substr(16, 16), nullptr, 16);
  return kLoadouts[pick % (sizeof kLoadouts / sizeof kLoadouts[0])];
}

std::map<std::string, int> settingsFor(long long day, bool soundOn) {
  engine::SettingsStore fresh(std::map<std::string, int>{});
  AppDelegate::seed_first_launch(fresh);
  std::map<std::string, int> s = fresh.all();
  const Loadout l = loadoutFor(day);
  s["gun"] = l.gun;
  s["car"] = l.car;
  s["cannon"] = l.cannon;
  s["rocket"] = l.rocket;
  s["coins"] = l.coins;
  s["sound_on"] = soundOn ? 1 : 0;
  // What the run's screen writes as it is set up, so the recorded start is this map exactly.
  for (const char* key : {"double_damage", "double_damage_timer", "triple_damage", "triple_damage_timer"}) s[key] = 0;
  return s;
}

std::string refusal(long long day, uint32_t runSeed, uint32_t systemSeed, const std::map<std::string, long long>& start) {
  const engine::RunSeeds seeds = seedsFor(day);
  if (runSeed != seeds.run || systemSeed != seeds.system)
    return "the daily run's seeds are not those of " + dateOf(day);
  auto sound = start.find("sound_on");
  const bool soundOn = sound == start.end() || sound->second != 0;
  const std::map<std::string, int> want = settingsFor(day, soundOn);
  for (const auto& [key, value] : start) {
    auto it = want.find(key);
    if (it == want.end())
      return "the daily run starts with \"" + key.substr(0, 40) + "\", which the day's start does not hold";
    if (it->second != value)
      return "the daily run starts with " + key.substr(0, 40) + " " + std::to_string(value) + ", not the day's " +
             std::to_string(it->second);
  }
  for (const auto& [key, value] : want)
    if (!start.count(key)) return "the daily run starts without the day's " + key;
  return "";
}

}  // namespace host::daily
