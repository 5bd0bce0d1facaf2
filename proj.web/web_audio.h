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

  void playMusic(const std::string& file, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  float musicVolume() const override { return musicVolume_; }
  unsigned playEffect(const std::string& file) override;
  void setEffectsVolume(float volume) override;
  float effectsVolume() const override { return effectsVolume_; }
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

 private:
  std::string resourceDir_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  unsigned nextEffect_ = 1;
};

}  // namespace web
