// The sounds a player also feels: an audio backend in front of another that tells the page of a
// hit on the car, a monster's death and a paid continue, so the phone can give a short
// vibration. It only hears what the game plays, so a silenced game (the sound setting) shakes
// nothing either.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace web {

class FeltAudio : public engine::Audio {
 public:
  /// `feel` is told "hit", "kill" or "continue".
  using Feel = std::function<void(const char* what)>;
  FeltAudio(std::unique_ptr<engine::Audio> inner, Feel feel);

  void playMusic(const std::string& file, bool loop) override { inner_->playMusic(file, loop); }
  void stopMusic() override { inner_->stopMusic(); }
  void pauseMusic() override { inner_->pauseMusic(); }
  void resumeMusic() override { inner_->resumeMusic(); }
  void setMusicVolume(float volume) override { inner_->setMusicVolume(volume); }
  float musicVolume() const override { return inner_->musicVolume(); }
  unsigned playEffect(const std::string& file) override;
  void setEffectsVolume(float volume) override { inner_->setEffectsVolume(volume); }
  float effectsVolume() const override { return inner_->effectsVolume(); }
  void pauseAllEffects() override { inner_->pauseAllEffects(); }
  void resumeAllEffects() override { inner_->resumeAllEffects(); }
  void stopAllEffects() override { inner_->stopAllEffects(); }

  /// After the frames of one call, with the price of the next continue as stored now: a payment
  /// heard while that price rose was a paid continue (a purchase in the shop leaves it alone).
  void afterFrames(int continuePrice);

 private:
  std::unique_ptr<engine::Audio> inner_;
  Feel feel_;
  bool paymentHeard_ = false;
  int lastPrice_ = -1;
};

}  // namespace web
