// Per-key and per-address limits: a token bucket for each, refilled with time, forgotten when
// full again so that the table stays small.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class RateLimit {
 public:
  /// `burst` requests at once, then `perMinute` a minute. A perMinute of 0 means no limit.
  RateLimit(double perMinute, double burst) : rate_(perMinute / 60.0), burst_(burst) {}
  /// Takes one request for `who` at `now` (seconds); false when over the limit.
  bool allow(const std::string& who, double now);

 private:
  struct Bucket {
    double tokens, at;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  double swept_ = 0;
};

}  // namespace scores
