/*
 * Meters requests per caller with token buckets: a call refills its bucket for the seconds since
 * that bucket's last call, up to the burst, then spends one token or refuses, all under one mutex.
 */
#include "rate_limit.h"

#include <algorithm>

namespace scores {

bool RateLimit::allow(const std::string& who, double now) {
  if (rate_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (now - swept_ > 60) {  // drop the buckets that have filled up again
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = it->second.tokens + (now - it->second.at) * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
    swept_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(who, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace scores
