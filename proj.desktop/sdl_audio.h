// The SDL_mixer audio backend: looping music and cached sound effects from the resource folder.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/audio.h"

namespace desktop {

/// engine::Audio on SDL_mixer. Volumes 0..1 map to 0..MIX_MAX_VOLUME. A missing sound is
/// reported once on stderr and otherwise ignored.
class SdlAudio : public engine::Audio {
 public:
  /// SDL's audio subsystem, started without the sound drivers' own chatter on stderr.
  static bool initSubsystem();
  /// Opens the audio device; null (with one stderr line) when there is none.
  static std::unique_ptr<SdlAudio> open(const std::string& resourceDir);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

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
  explicit SdlAudio(std::string resourceDir) : resourceDir_(std::move(resourceDir)) {}
  std::string path(const std::string& file) const { return resourceDir_ + "/" + file; }
  void reportMissing(const std::string& file);

  std::string resourceDir_;
  Mix_Music* music_ = nullptr;
  std::map<std::string, Mix_Chunk*> chunks_;   // null entries: known missing
  std::set<std::string> reported_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  unsigned nextEffect_ = 1;
};

}  // namespace desktop
