// A small 64-bit LCG whose top 31 bits make uniform draws; plus the process-wide seed rules.
#include "engine/base/random.h"

#include <ctime>
#include <random>

namespace engine {

namespace {
std::optional<uint32_t> g_fixed;
}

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
  if (seed) systemRandom().seed(*seed ^ 0x5EED5EEDu);
}

std::optional<uint32_t> fixedSeed() { return g_fixed; }

uint32_t seedFromTime() { return g_fixed ? *g_fixed : uint32_t(std::time(nullptr)); }

Random31& systemRandom() {
  static Random31 source(g_fixed ? (*g_fixed ^ 0x5EED5EEDu) : std::random_device{}());
  return source;
}

}  // namespace engine
