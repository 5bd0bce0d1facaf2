// The daily challenge: once a UTC day one road for every player, its seeds drawn from the date
// and its start a fixed loadout of the day, so runs on the day's board are on equal terms. The
// game's hosts start the run from here and the scores server checks a daily run against it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "daily_calendar.h"
#include "engine/base/random.h"

namespace host::daily {

/// What every player starts the day's run with: upgrade levels 1 to 4 and coins to spend in
/// the run (its shop and continues).
struct Loadout {
  int gun = 1, car = 1, cannon = 1, rocket = 1;
  int coins = 0;
};

/// The day's two seeds: a hash of a fixed text and the date.
engine::RunSeeds seedsFor(long long day);
/// The day's loadout, from a small table.
Loadout loadoutFor(long long day);
/// The settings the day's run starts from: a first launch's with the loadout in place, and the
/// player's own sound switch (`sound_on`, which no run depends on).
std::map<std::string, int> settingsFor(long long day, bool soundOn);

/// Why a run said to be the daily run of `day` cannot be one, or "" when it can: its seeds must
/// be that day's and its starting settings exactly the day's (sound either way).
std::string refusal(long long day, uint32_t runSeed, uint32_t systemSeed, const std::map<std::string, long long>& start);

}  // namespace host::daily
