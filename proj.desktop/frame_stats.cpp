// Frame time percentiles for --stats.
#include "frame_stats.h"

#include <algorithm>
#include <cstdio>

namespace desktop {

// The four lists grow together, so they keep equal lengths and frames() can read the size of just
// one.
void FrameStats::add(double update, double draw, double present, double sincePrevious) {
  update_.push_back(update);
  draw_.push_back(draw);
  present_.push_back(present);
  total_.push_back(update + draw + present);
  if (update + draw > kBudget) ++overBudget_;
  // The limit is 25 ms: a frame on time comes after about 16.7 ms, one that skipped a refresh
  // after about 33.3 ms. The first frame's 0 is never late.
  if (sincePrevious > 1.5 * kBudget) ++late_;
}

double FrameStats::percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // For 10, 20, 30, 40 and p = 50, at is 1.5, so the result lies halfway between 20 and 30: 25.
  // With p = 100, lo is the last index and hi is capped there.
  const double at = std::min(1.0, std::max(0.0, p / 100)) * double(v.size() - 1);
  const size_t lo = size_t(at), hi = std::min(v.size() - 1, lo + 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

std::string FrameStats::report() const {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "frame times over %d frames (ms):   median      p90      p99      max\n",
                frames());
  out += line;
  auto row = [&](const char* name, const std::vector<double>& v) {
    std::snprintf(line, sizeof line, "  %-30s %8.2f %8.2f %8.2f %8.2f\n", name, 1e3 * percentile(v, 50),
                  1e3 * percentile(v, 90), 1e3 * percentile(v, 99), 1e3 * percentile(v, 100));
    out += line;
  };
  row("update", update_);
  row("draw", draw_);
  row("present", present_);
  // Ranks per-frame sums, so its percentiles need not equal the sum of the rows above.
  row("update + draw + present", total_);
  std::snprintf(line, sizeof line,
                "missed 60 fps: %d frames late (a frame skipped); %d frames over %.1f ms of update + draw\n"
                "(present includes waiting for the display's refresh)\n",
                late_, overBudget_, 1e3 * kBudget);
  out += line;
  return out;
}

}  // namespace desktop
