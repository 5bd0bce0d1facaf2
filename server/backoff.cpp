/*
 * Paces retries and thins repeated log messages, working from a wait and a last message that a
 * success clears.
 */
#include "backoff.h"

#include <algorithm>

namespace scores {

double Backoff::failed(const std::string& message, double now, std::string& tell) {
  // With a first wait of 1 and a most of 5, failures in a row wait 1, 2, 4, 5, 5.
  wait_ = wait_ == 0 ? first_ : std::min(most_, wait_ * 2);
  tell.clear();
  if (message != last_ || now - toldAt_ >= 60) {
    if (untold_ > 0) tell = "(the error before: " + std::to_string(untold_) + " more times) ";
    tell += message;
    last_ = message;
    toldAt_ = now;
    untold_ = 0;
  } else {
    ++untold_;
  }
  return wait_;
}

void Backoff::succeeded(std::string& tell) {
  tell = untold_ > 0 ? "(the error before: " + std::to_string(untold_) + " more times; it has passed)" : "";
  wait_ = 0;
  untold_ = 0;
  // Without this, the same error coming back within a minute would only be counted, not told.
  last_.clear();
}

}  // namespace scores
