// A QR code of a short text: byte mode, error correction M, version 10 (57 by 57 modules), the
// mask of least penalty. Enough for a recovery code's 26 words (up to 213 bytes), and readable by
// any phone's camera.
#pragma once

#include <string>
#include <vector>

namespace host {

class QrCode {
 public:
  static constexpr int kVersion = 10;
  static constexpr int kSize = 17 + 4 * kVersion;  ///< modules a side
  static constexpr size_t kMaxBytes = 213;

  /// The code of `bytes` with the mask of least penalty (or `mask`, 0..7, for its tests); empty
  /// (size() 0) when they do not fit.
  static QrCode encode(const std::string& bytes, int mask = -1);
  int size() const { return modules_.empty() ? 0 : kSize; }
  /// True for a dark module; row 0 is the top, column 0 the left.
  bool dark(int row, int column) const { return modules_[size_t(row * kSize + column)]; }
  /// The mask chosen (0..7).
  int mask() const { return mask_; }

 private:
  std::vector<bool> modules_;
  int mask_ = 0;
};

}  // namespace host
