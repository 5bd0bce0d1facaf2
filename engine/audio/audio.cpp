// The recording audio backend and the shared volume clamp.
#include "engine/audio/audio.h"

#include <cmath>
#include <utility>

namespace engine {

float clampVolume(float volume) {
  // NaN fails both range comparisons, so without its own test it would come back unchanged.
  if (std::isnan(volume) || volume < 0) return 0;
  return volume > 1 ? 1 : volume;
}

void RecordingAudio::record(const std::string& op, const std::string& file, bool loop, float volume) {
  // Appending before trimming keeps the newest call and drops the oldest first.
  calls_.push_back(AudioCall{op, file, loop, volume});
  while (calls_.size() > kCallLimit) calls_.pop_front();
}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
  music_ = file;
  musicLoop_ = loop;
  musicPaused_ = false;
  record("playMusic", file, loop, musicVolume_);
}

void RecordingAudio::stopMusic() {
  music_.clear();
  musicLoop_ = false;
  musicPaused_ = false;
  record("stopMusic");
}

void RecordingAudio::pauseMusic() {
  // Without music the flag stays as it is, but the call is still recorded.
  if (!music_.empty()) musicPaused_ = true;
  record("pauseMusic");
}

void RecordingAudio::resumeMusic() {
  if (!music_.empty()) musicPaused_ = false;
  record("resumeMusic");
}

void RecordingAudio::setMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  // Logs the clamped value: a request for 1.5 is recorded as 1.
  record("setMusicVolume", "", false, musicVolume_);
}

float RecordingAudio::musicVolume() const { return musicVolume_; }

unsigned RecordingAudio::playEffect(const std::string& file) {
  record("playEffect", file, false, effectsVolume_);
  unsigned id = nextEffect_++;
  // Unsigned overflow wraps the counter to 0 after the largest id; restarting at 1 keeps 0 from
  // being returned, though ids then repeat.
  if (nextEffect_ == 0) nextEffect_ = 1;
  return id;
}

void RecordingAudio::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  record("setEffectsVolume", "", false, effectsVolume_);
}

float RecordingAudio::effectsVolume() const { return effectsVolume_; }

void RecordingAudio::pauseAllEffects() {
  effectsPaused_ = true;
  record("pauseAllEffects");
}

void RecordingAudio::resumeAllEffects() {
  effectsPaused_ = false;
  record("resumeAllEffects");
}

void RecordingAudio::stopAllEffects() {
  // Stopping also lifts the pause, so no resume is needed afterwards.
  effectsPaused_ = false;
  record("stopAllEffects");
}

std::vector<AudioCall> RecordingAudio::takeCalls() {
  std::vector<AudioCall> out(calls_.begin(), calls_.end());
  // Only the log is emptied; music state, volumes and the effect counter carry on.
  calls_.clear();
  return out;
}

}  // namespace engine
