/*
 * Passes each effect on to the inner player and reports two of the file names at once; a payment
 * is only noted until afterFrames compares prices.
 */
#include "felt_audio.h"

#include <utility>

namespace web {

FeltAudio::FeltAudio(std::unique_ptr<engine::Audio> inner, Feel feel)
    : inner_(std::move(inner)), feel_(std::move(feel)) {}

unsigned FeltAudio::playEffect(const std::string& file) {
  if (file == "car_hit.mp3") {
    feel_("hit");
  } else if (file == "monster_dead.mp3") {
    feel_("kill");
  } else if (file == "coins_deduction.mp3") {
    paymentHeard_ = true;
  }
  return inner_->playEffect(file);
}

void FeltAudio::afterFrames(int continuePrice) {
  // The first call only records a price, since -1 means none yet; later 10 to 20 reports, 10 to 10
  // does not.
  if (paymentHeard_ && lastPrice_ >= 0 && continuePrice > lastPrice_) feel_("continue");
  paymentHeard_ = false;
  lastPrice_ = continuePrice;
}

}  // namespace web
