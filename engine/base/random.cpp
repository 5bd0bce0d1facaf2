// A small 64-bit LCG whose top 31 bits make uniform draws; plus the process-wide seed rules.
#include "engine/base/random.h"

#include <ctime>
#include <random>

namespace engine {

namespace {
std::optional<uint32_t> g_fixed;
std::optional<RunSeeds> g_replay;
RunSeeds g_last;
unsigned long g_runs = 0;

constexpr uint32_t kSystemSalt = 0x5EED5EEDu;

uint32_t osSeed() { return std::random_device{}(); }
}  // namespace

void Random31::seed_(uint32_t s) {
  // Mix the seed so nearby seeds (consecutive seconds) start far apart.
  uint64_t z = uint64_t(s) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  state_ = z ^ (z >> 31);
}

uint32_t Random31::next() {
  // PCG-style step; the high bits of a 64-bit LCG are well distributed.
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  return uint32_t(state_ >> 33);  // 31 bits
}

void setFixedSeed(std::optional<uint32_t> seed) {
  g_fixed = seed;
  if (seed) systemRandom().seed(*seed ^ kSystemSalt);
}

std::optional<uint32_t> fixedSeed() { return g_fixed; }

void setRunSeeds(std::optional<RunSeeds> seeds) { g_replay = seeds; }

uint32_t seedFromTime() {
  RunSeeds s;
  if (g_replay) {
    s = *g_replay;
  } else if (g_fixed) {
    s.run = *g_fixed;
    s.system = *g_fixed ^ kSystemSalt;
  } else {
    s.run = uint32_t(std::time(nullptr));
    s.system = osSeed();
  }
  systemRandom().seed(s.system);
  g_last = s;
  ++g_runs;
  return s.run;
}

RunSeeds lastRunSeeds() { return g_last; }
unsigned long runsSeeded() { return g_runs; }

RandomState saveRandom() { return RandomState{g_replay, g_last, g_runs, systemRandom().state()}; }

void restoreRandom(const RandomState& state) {
  g_replay = state.replay;
  g_last = state.last;
  g_runs = state.runs;
  systemRandom().restore(state.system);
}

Random31& systemRandom() {
  static Random31 source(g_fixed ? (*g_fixed ^ kSystemSalt) : osSeed());
  return source;
}

}  // namespace engine
