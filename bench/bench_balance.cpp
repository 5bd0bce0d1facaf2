// The game's balance as two bots play it, in-process and not drawn:
//   --mode levels       at each upgrade level 1 to 4 (car, gun, cannon and rocket alike), many
//                       seeded runs by the simple bot and by the careful one, side by side:
//                       distance p10/median/p90, coins earned, run length, what ended the runs
//   --mode progression  a new player (fresh settings) playing --runs runs with the careful
//                       bot, spending the coins in the upgrade store after each run in a fixed
//                       order (kUpgradeOrder); --bot simple plays them with the simple bot
//   --mode daily        the daily challenge of --runs days from --date (YYYY-MM-DD): each day's
//                       seeds and loadout played once by the careful bot (its coins on cannons
//                       and rockets in turn in the run's shop); the spread of distances and how
//                       many runs share theirs with another; --loadout G,C,CA,R,COINS plays that
//                       start on every day instead of the day's; --players K adds K careful
//                       players a day, each of a seeded hand (bench::Hand), and how the runs of
//                       one day spread
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "run/GameScene.h"
#include "store/Store.h"
#include "bench_bot.h"
#include "bench_util.h"
#include "bench_world.h"
#include "careful_bot.h"
#include "daily.h"
#include "frame_stats.h"
#include "run_watch.h"

namespace {

constexpr long kMaxFrames = 60L * 60 * 20;  // a run that lasts 20 simulated minutes is cut short

double percentile(const std::vector<double>& v, double q) { return desktop::FrameStats::percentile(v, 100 * q); }

struct RunResult {
  double distance = 0, coins = 0, seconds = 0, wall = 0;
  int continues = 0;
  std::string endedBy;
};

// Plays the running scene's run to its end with `bot`; `startCoins` is the balance it began with.
template <class B>
RunResult playRun(World& w, B& bot, int startCoins, int (*paid)(const B&), int (*continues)(const B&)) {
  bench::RunWatch watch;
  const double t0 = bench::now();
  long f = 0;
  for (; f < kMaxFrames; ++f) {
    bot.beforeFrame();
    if (bot.finished()) break;
    w.frame();
    watch.afterFrame();
  }
  RunResult r;
  r.wall = bench::now() - t0;
  r.distance = w.settings->getInt("distance");
  // What the run brought in: what the continues cost is earned too, and spent.
  r.coins = w.settings->getInt("coins") - startCoins + paid(bot);
  r.seconds = double(f) / 60.0;
  r.continues = continues(bot);
  r.endedBy = f >= kMaxFrames ? "cut short" : watch.endedBy()[0] ? watch.endedBy() : "unknown";
  return r;
}

int simplePaid(const bench::Bot&) { return 0; }
int simpleContinues(const bench::Bot&) { return 0; }
int carefulPaid(const bench::CarefulBot& b) { return b.spent(); }
int carefulContinues(const bench::CarefulBot& b) { return b.continues(); }

struct Figures {
  std::vector<double> distance, coins, seconds;
  std::map<std::string, int> endings;
  int continues = 0;
  double wall = 0, simulated = 0;
  void add(const RunResult& r) {
    wall += r.wall;
    simulated += r.seconds;
    distance.push_back(r.distance);
    coins.push_back(r.coins);
    seconds.push_back(r.seconds);
    ++endings[r.endedBy];
    continues += r.continues;
  }
};

void printSpread(const char* name, const Figures& a, const Figures& b, const std::vector<double> Figures::*v) {
  std::printf("  %-16s %7.0f %7.0f %7.0f   | %7.0f %7.0f %7.0f\n", name, percentile(a.*v, 0.1),
              percentile(a.*v, 0.5), percentile(a.*v, 0.9), percentile(b.*v, 0.1), percentile(b.*v, 0.5),
              percentile(b.*v, 0.9));
}

std::string endings(const Figures& f) {
  std::vector<std::pair<int, std::string>> by;
  for (const auto& [what, n] : f.endings) by.push_back({n, what});
  std::sort(by.rbegin(), by.rend());
  std::string out;
  const double all = double(f.distance.size());
  for (const auto& [n, what] : by) {
    char part[64];
    const double share = 100.0 * n / all;
    if (share < 1)
      std::snprintf(part, sizeof part, "%s%s <1%%", out.empty() ? "" : ", ", what.c_str());
    else
      std::snprintf(part, sizeof part, "%s%s %.0f%%", out.empty() ? "" : ", ", what.c_str(), share);
    out += part;
  }
  return out;
}

int levels(World& w, int runs, uint32_t firstSeed) {
  const int startCoins = 100000;
  std::printf(
      "Balance by upgrade level: %d seeded runs (seeds %u..%u) per level and bot, car, gun, cannon and rocket at "
      "the level, %d coins to start, not drawn\n",
      runs, firstSeed, firstSeed + uint32_t(runs) - 1, startCoins);
  for (int level = 1; level <= 4; ++level) {
    Figures simple, careful;
    for (int r = 0; r < runs; ++r) {
      const uint32_t seed = firstSeed + uint32_t(r);
      w.prepareRun(level, seed, startCoins);
      bench::Bot a(w.session->touches, bench::Bot::Plan());
      simple.add(playRun(w, a, startCoins, simplePaid, simpleContinues));
      w.prepareRun(level, seed, startCoins);
      bench::CarefulBot b(w.session->touches);
      careful.add(playRun(w, b, startCoins, carefulPaid, carefulContinues));
    }
    std::printf("level %d            simple bot: p10  median     p90   | careful bot: p10  median     p90\n", level);
    printSpread("distance (m)", simple, careful, &Figures::distance);
    printSpread("coins earned", simple, careful, &Figures::coins);
    printSpread("run length (s)", simple, careful, &Figures::seconds);
    std::printf("  continues paid   simple %d, careful %d (in %d runs each)\n", simple.continues, careful.continues,
                runs);
    std::printf("  simulated seconds per wall second: simple %.0f, careful %.0f\n", simple.simulated / simple.wall,
                careful.simulated / careful.wall);
    std::printf("  ended by (simple):  %s\n", endings(simple).c_str());
    std::printf("  ended by (careful): %s\n", endings(careful).c_str());
  }
  return 0;
}

// ---- A new player's progression ---------------------------------------------------------

// Store button tags: 1 cannon, 2 gun, 3 rocket, 4 car. The gun first (every kill and the
// monster fight go faster), then the car's health, each one step ahead of the cannon, with the
// rocket, the dearest, last at each step.
constexpr int kUpgradeOrder[] = {2, 4, 1, 2, 4, 3, 1, 2, 4, 3, 1, 3};

const char* itemName(int tag) {
  static const char* names[] = {"", "cannon", "gun", "rocket", "car"};
  return tag >= 1 && tag <= 4 ? names[tag] : "?";
}

engine::MenuItem* storeButton(Store& store, int tag) {
  switch (tag) {
    case 1: return store.cannon_upgrade_btn.get();
    case 2: return store.gun_upgrade_btn.get();
    case 3: return store.rocket_upgrade_btn.get();
    case 4: return store.car_upgrade_btn.get();
    default: return nullptr;
  }
}

// In the upgrade store: buys upgrades in kUpgradeOrder while the coins last, tapping the store's
// buttons as a player does. Returns what was bought.
std::string shop(World& w, size_t& next) {
  engine::Director::get()->runWithScene(Store::scene());
  for (int f = 0; f < 60; ++f) w.frame();  // the store slides in
  std::string bought;
  auto* store = dynamic_cast<Store*>(engine::Director::get()->getRunningScreen());
  if (!store) return "(no store)";
  while (next < std::size(kUpgradeOrder)) {
    const int tag = kUpgradeOrder[next];
    const int level = w.settings->getInt(Store::item_key(tag));
    if (w.settings->getInt("coins") < Store::upgrade_price(tag, level)) break;
    engine::MenuItem* button = storeButton(*store, tag);
    if (!button || !button->isVisibleInTree()) break;
    const engine::Vec2 p = button->getWorldPosition();
    w.session->touches.began(p);
    w.session->touches.ended(p);
    for (int f = 0; f < 30; ++f) w.frame();
    if (w.settings->getInt(Store::item_key(tag)) != level + 1) break;  // the tap did not buy it
    bought += bought.empty() ? "" : ", ";
    bought += std::string(itemName(tag)) + " " + std::to_string(level + 1);
    ++next;
  }
  return bought;
}

int progression(World& w, int runs, uint32_t firstSeed, bool careful) {
  std::printf(
      "A new player's progression: %d runs by the %s bot (seeds %u..), from fresh progress, the coins spent "
      "after each run in the upgrade store in the order gun, car, cannon at each step, the rocket after them\n",
      runs, careful ? "careful" : "simple", firstSeed);
  std::printf("  %5s  %-11s %8s %8s %8s  %s\n", "runs", "levels", "median m", "best m", "coins", "bought");
  size_t next = 0;
  std::vector<double> distances;
  std::string bought;
  int firstAt[3] = {0, 0, 0};  // the first run reaching 600, 900 and 1200 m
  for (int r = 0; r < runs; ++r) {
    engine::setFixedSeed(firstSeed + uint32_t(r));
    engine::Director::get()->resume();
    engine::Director::get()->runWithScene(GameScene::scene());
    const int coins = w.settings->getInt("coins");
    RunResult result;
    if (careful) {
      bench::CarefulBot bot(w.session->touches);
      result = playRun(w, bot, coins, carefulPaid, carefulContinues);
    } else {
      bench::Bot bot(w.session->touches, bench::Bot::Plan());
      result = playRun(w, bot, coins, simplePaid, simpleContinues);
    }
    distances.push_back(result.distance);
    for (int k = 0; k < 3; ++k)
      if (!firstAt[k] && result.distance >= 600 + 300 * k) firstAt[k] = r + 1;
    const std::string now = shop(w, next);
    if (!now.empty()) bought += (bought.empty() ? "" : "; ") + now;
    if ((r + 1) % 10 == 0) {
      const std::vector<double> last10(distances.end() - 10, distances.end());
      char lv[16];
      std::snprintf(lv, sizeof lv, "%d/%d/%d/%d", w.settings->getInt("car"), w.settings->getInt("gun"),
                    w.settings->getInt("cannon"), w.settings->getInt("rocket"));
      std::printf("  %2d-%-3d %-11s %8.0f %8.0f %8d  %s\n", r - 8, r + 1, lv, percentile(last10, 0.5),
                  *std::max_element(last10.begin(), last10.end()), w.settings->getInt("coins"),
                  bought.empty() ? "-" : bought.c_str());
      bought.clear();
    }
  }
  std::printf("  levels are car/gun/cannon/rocket after the runs; coins is the balance left after shopping\n");
  std::printf("  first run reaching 600 m: %d, 900 m: %d, 1200 m: %d (0: none)\n", firstAt[0], firstAt[1],
              firstAt[2]);
  return 0;
}

// How a set of distances spreads: how many distinct ones, and how many runs share theirs.
struct Spread {
  size_t distinct = 0;
  int tied = 0, inFight = 0;
  explicit Spread(const std::vector<double>& distances) {
    std::map<long long, int> at;
    for (double d : distances) ++at[(long long)d];
    distinct = at.size();
    for (const auto& [d, n] : at) {
      if (n > 1) tied += n;
      if (d > 0 && d % 300 == 0) inFight += n;  // the road stops while a monster fights
    }
  }
};

// One daily run of `day` from its start (or `override`'s levels and coins), played by `bot`.
template <class B>
RunResult dailyRun(World& w, long long day, const std::string& override, B& bot, host::daily::Loadout& l) {
  for (const auto& [key, value] : host::daily::settingsFor(day, true)) w.settings->setInt(key, value);
  l = host::daily::loadoutFor(day);
  // --loadout gun,car,cannon,rocket,coins: that start on every day's road instead (trying one out)
  if (!override.empty() &&
      std::sscanf(override.c_str(), "%d,%d,%d,%d,%d", &l.gun, &l.car, &l.cannon, &l.rocket, &l.coins) == 5) {
    w.settings->setInt("gun", l.gun);
    w.settings->setInt("car", l.car);
    w.settings->setInt("cannon", l.cannon);
    w.settings->setInt("rocket", l.rocket);
    w.settings->setInt("coins", l.coins);
  }
  engine::setRunSeeds(host::daily::seedsFor(day));
  engine::Director::get()->resume();
  engine::Director::get()->runWithScene(GameScene::scene());
  engine::setRunSeeds(std::nullopt);
  return playRun(w, bot, l.coins, carefulPaid, carefulContinues);
}

void printDistances(const std::vector<double>& d) {
  std::printf("p10 %.0f  median %.0f  p90 %.0f  (min %.0f, max %.0f)", percentile(d, 0.1), percentile(d, 0.5),
              percentile(d, 0.9), *std::min_element(d.begin(), d.end()),
              *std::max_element(d.begin(), d.end()));
}

int dailies(World& w, int runs, const std::string& from, const std::string& override, int players) {
  const std::optional<long long> first = host::daily::dayNamed(from);
  if (!first) {
    std::fprintf(stderr, "bench_balance: --date %s is not YYYY-MM-DD\n", from.c_str());
    return 1;
  }
  std::printf(
      "The daily challenge: %d days from %s, each day's seeds and loadout played once by the careful bot "
      "(its coins on cannons and rockets in turn in the run's shop)",
      runs, from.c_str());
  if (players > 0)
    std::printf(", then by %d careful players of seeded hands (reaction, aim, tapping pace)", players);
  std::printf("%s\n", override.empty() ? "" : (", every day from " + override).c_str());
  Figures careful;
  std::map<std::string, std::vector<double>> byLoadout;
  std::vector<double> everyone;
  double distinctShare = 0;
  int tiedWithin = 0, fightsWithin = 0;
  for (int r = 0; r < runs; ++r) {
    const long long day = *first + r;
    host::daily::Loadout l;
    bench::CarefulBot bot(w.session->touches, bench::Hand::shopper());
    const RunResult result = dailyRun(w, day, override, bot, l);
    careful.add(result);
    char name[64];
    std::snprintf(name, sizeof name, "gun %d car %d cannon %d rocket %d, %d coins", l.gun, l.car, l.cannon, l.rocket,
                  l.coins);
    byLoadout[name].push_back(result.distance);
    // The day's players: each a hand of its own, the same hands every day.
    std::vector<double> today;
    for (int p = 0; p < players; ++p) {
      bench::CarefulBot player(w.session->touches, bench::Hand::seeded(uint32_t(7919 * (p + 1))));
      today.push_back(dailyRun(w, day, override, player, l).distance);
    }
    if (players > 0) {
      const Spread s(today);
      distinctShare += double(s.distinct) / players;
      tiedWithin += s.tied;
      fightsWithin += s.inFight;
      everyone.insert(everyone.end(), today.begin(), today.end());
    }
  }
  const Spread across(careful.distance);
  std::printf("  across days (one careful run a day):\n    distance (m)   ");
  printDistances(careful.distance);
  std::printf(
      "\n    %zu distinct distances; %d of %d runs share theirs with another; %d ended in a monster fight\n",
      across.distinct, across.tied, runs, across.inFight);
  std::printf("    ended by: %s\n", endings(careful).c_str());
  for (const auto& [name, d] : byLoadout)
    std::printf("    %-42s %3zu days, median %5.0f m (%.0f..%.0f)\n", name.c_str(), d.size(),
                percentile(d, 0.5), *std::min_element(d.begin(), d.end()),
                *std::max_element(d.begin(), d.end()));
  if (players > 0) {
    const int all = runs * players;
    std::printf("  within a day (%d players a day):\n    distance (m)   ", players);
    printDistances(everyone);
    std::printf(
        "\n    %.1f distinct distances a day on average; %d of %d runs share theirs with another of their "
        "day; %d ended in a monster fight\n",
        distinctShare / runs * players, tiedWithin, all, fightsWithin);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resources = bench::option(argc, argv, "--resources", KOBI_BENCH_RESOURCES);
  const std::string mode = bench::option(argc, argv, "--mode", "levels");
  const int runs = bench::intOption(argc, argv, "--runs", 100);
  const uint32_t seed = uint32_t(bench::intOption(argc, argv, "--seed", 1));
  const std::string folder = bench::option(argc, argv, "--settings-dir", "/tmp");
  const std::string bot = bench::option(argc, argv, "--bot", "careful");
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "bench_balance: SDL_Init failed (%s)\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  int status = 1;
  World w;
  if (w.open(resources, folder)) {
    if (mode == "progression")
      status = progression(w, runs, seed, bot != "simple");
    else if (mode == "levels")
      status = levels(w, runs, seed);
    else if (mode == "daily")
      status =
          dailies(w, runs, bench::option(argc, argv, "--date", "2027-01-01"),
                  bench::option(argc, argv, "--loadout", ""), bench::intOption(argc, argv, "--players", 0));
    else
      std::fprintf(stderr, "bench_balance: unknown --mode %s (levels, progression, daily)\n", mode.c_str());
  }
  w.close();
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
  return status;
}
