// Recordings as the store keeps them: zstd-compressed, with their size so that a damaged or
// hostile blob can never make the reader allocate more than a recording may hold.
#pragma once

#include <optional>
#include <string>

namespace scores {

/// `bytes` compressed with zstd (a level that takes a few milliseconds for a busy run).
std::string compress(const std::string& bytes);
/// The bytes back; nullopt when `packed` is not one whole zstd frame of at most `maxBytes`.
std::optional<std::string> decompress(const std::string& packed, size_t maxBytes);

}  // namespace scores
