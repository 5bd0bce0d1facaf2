// zstd, one frame a recording.
#include "compress.h"

#include <zstd.h>

namespace scores {

namespace {
// Level 9 keeps a busy five-minute run (240 KB of text) in about 15 KB in a few milliseconds;
// the levels above it gain a few per cent for several times the time.
constexpr int kLevel = 9;
}  // namespace

std::string compress(const std::string& bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  const size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), kLevel);
  if (ZSTD_isError(n)) return {};  // only for a buffer too small, which ZSTD_compressBound rules out
  out.resize(n);
  return out;
}

std::optional<std::string> decompress(const std::string& packed, size_t maxBytes) {
  const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > maxBytes) return std::nullopt;
  std::string out(size_t(size), '\0');
  const size_t n = ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
  if (ZSTD_isError(n) || n != size) return std::nullopt;
  return out;
}

}  // namespace scores
