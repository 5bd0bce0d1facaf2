// Music and sound effects through the browser's Web Audio (page/audio.js does the playing;
// the browser decodes the game's MP3 files itself).
#pragma once

#include "engine/audio/audio.h"

namespace web {

class WebAudio : public engine::Audio {
 public:
  /// Sounds are read from `resourceDir`/<file> of the page's file system.
  explicit WebAudio(const std::string& resourceDir);
  ~WebAudio() override;

  // Music: one looping or single stream; pausing keeps its place.
  void playMusic(const std::string& file, bool loop) override;  ///< starts once decoded
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;  ///< from where it was paused
  void setMusicVolume(float volume) override;
  float musicVolume() const override { return musicVolume_; }

  // Effects: every sound is decoded when the game starts, so an effect plays when asked.
  unsigned playEffect(const std::string& file) override;
  void setEffectsVolume(float volume) override;  ///< also for the effects sounding now
  float effectsVolume() const override { return effectsVolume_; }
  void pauseAllEffects() override;  ///< each keeps its place
  void resumeAllEffects() override;
  void stopAllEffects() override;

 private:
  std::string resourceDir_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  unsigned nextEffect_ = 1;
};

}  // namespace web
