// Frame times of the window loop (--stats): update, draw and present of every frame, reported
// at exit as percentiles with the frames that missed the 60 frames a second.
#pragma once

#include <string>
#include <vector>

namespace desktop {

class FrameStats {
 public:
  static constexpr double kBudget = 1.0 / 60.0;  ///< seconds a frame may take

  /// One frame: seconds spent updating, drawing and presenting, and the seconds since the
  /// previous frame started (0 for the first).
  void add(double update, double draw, double present, double sincePrevious);
  int frames() const { return int(update_.size()); }
  /// Frames whose own work (update + draw) took longer than the budget; presenting is left out,
  /// as it includes waiting for the display's refresh.
  int overBudget() const { return overBudget_; }
  /// Frames that began more than one and a half budgets after the previous one: a frame of the
  /// 60 a second was not shown.
  int late() const { return late_; }
  /// The p-th percentile (0..100) of a list, interpolated between neighbours; 0 for none.
  static double percentile(std::vector<double> values, double p);
  /// The report printed at exit: one line per part, in milliseconds.
  std::string report() const;

 private:
  std::vector<double> update_, draw_, present_, total_;
  int overBudget_ = 0, late_ = 0;
};

}  // namespace desktop
