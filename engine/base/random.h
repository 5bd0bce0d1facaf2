// Random sources: the run's seeded 31-bit generator and the "system" source, both repeatable
// when the host fixes a seed (--seed).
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

 private:
  void seed_(uint32_t s);
  uint64_t state_ = 0;
};

/// A fixed seed chosen by the host for repeatable runs; empty: use the time / the OS.
void setFixedSeed(std::optional<uint32_t> seed);
std::optional<uint32_t> fixedSeed();
/// The seed a run should use now: the fixed seed, or the time in seconds.
uint32_t seedFromTime();
/// The system's own random source (seeded once from the OS, or from the fixed seed).
Random31& systemRandom();

}  // namespace engine
