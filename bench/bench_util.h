// Small helpers shared by the benchmarks: a monotonic clock, medians and option parsing.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

/// Seconds on a monotonic clock.
inline double now() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

/// Median of a list (0 for an empty one); the mean of the middle two for an even count.
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The value after `--name` on the command line, or `fallback`.
inline std::string option(int argc, char** argv, const char* name, const std::string& fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return fallback;
}

/// A positive integer option, or `fallback` when missing or not a positive number.
inline int intOption(int argc, char** argv, const char* name, int fallback) {
  const std::string s = option(argc, argv, name, "");
  if (s.empty()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  return (end && *end == 0 && v > 0 && v < 1000000) ? int(v) : fallback;
}

}  // namespace bench
