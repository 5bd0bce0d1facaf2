// Random sources: the run's seeded 31-bit generator and the "system" source, both repeatable
// when the host fixes a seed (--seed) or replays a recorded run.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

/// Uniform integers in 0..2147483647 (31 bits).
class Random31 {
 public:
  explicit Random31(uint32_t seed = 1) { seed_(seed); }
  void seed(uint32_t s) { seed_(s); }
  uint32_t next();   ///< the next draw, 0..2147483647
  uint64_t state() const { return state_; }   ///< the whole state (replay hashes)
  void restore(uint64_t state) { state_ = state; }  ///< back to a state() taken before (replays)

 private:
  void seed_(uint32_t s);
  uint64_t state_ = 0;
};

/// The two seeds a run starts from: the run's own generator and the system source.
struct RunSeeds {
  uint32_t run = 0;
  uint32_t system = 0;
};

/// A fixed seed chosen by the host for repeatable runs; empty: use the time / the OS.
void setFixedSeed(std::optional<uint32_t> seed);
std::optional<uint32_t> fixedSeed();
/// Both seeds of the next runs exactly (a replay); empty: back to setFixedSeed's rules.
void setRunSeeds(std::optional<RunSeeds> seeds);
/// The seed a run should use now: the fixed seed, or the time in seconds. Called when a run's
/// screen is set up; it also reseeds the system source (from the OS, or from the fixed seed),
/// so that a run is repeatable from the two seeds alone.
uint32_t seedFromTime();
/// The seeds the last seedFromTime() chose, and how many runs have drawn seeds so far.
RunSeeds lastRunSeeds();
unsigned long runsSeeded();
/// Everything the seed rules and the system source hold, to put back after a replay ran in the
/// middle of a game (watching a recorded run), so that the game goes on as if it had not.
struct RandomState {
  std::optional<RunSeeds> replay;
  RunSeeds last;
  unsigned long runs = 0;
  uint64_t system = 0;
};
RandomState saveRandom();
void restoreRandom(const RandomState& state);
/// The system's own random source (seeded once from the OS, or from the fixed seed).
Random31& systemRandom();

}  // namespace engine
