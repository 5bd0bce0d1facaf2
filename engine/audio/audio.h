// The audio interface (music and sound effects) and the recording null backend
// used by headless runs and tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace engine {

/// Clamps a volume to 0..1; NaN reads as 0 (silence is the safe side).
float clampVolume(float volume);

/// Music and sound effects. Volumes are clamped to 0..1. File names are resource names ("main.mp3").
class Audio {
 public:
  virtual ~Audio() = default;
  virtual void playMusic(const std::string& file, bool loop) = 0;  // replaces any music playing
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;      // no effect when no music was started
  virtual void setMusicVolume(float volume) = 0;
  virtual float musicVolume() const = 0;
  virtual unsigned playEffect(const std::string& file) = 0;        // returns an id for the effect, never 0
  virtual void setEffectsVolume(float volume) = 0;
  virtual float effectsVolume() const = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void stopAllEffects() = 0;
};

/// One recorded call. `volume` is the clamped volume for the set-volume calls, the music
/// volume in force for playMusic and the effects volume in force for playEffect.
struct AudioCall {
  std::string op;  // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "setMusicVolume", "playEffect",
                   // "setEffectsVolume", "pauseAllEffects", "resumeAllEffects", "stopAllEffects"
  std::string file;
  bool loop = false;
  float volume = 0;
};

/// Null backend that plays nothing and records every call (headless runs and tests).
class RecordingAudio : public Audio {
 public:
  void playMusic(const std::string& file, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  float musicVolume() const override;
  unsigned playEffect(const std::string& file) override;
  void setEffectsVolume(float volume) override;
  float effectsVolume() const override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

  /// Every call since the last takeCalls(), in order (the newest kCallLimit of them).
  std::vector<AudioCall> takeCalls();
  /// Calls kept when nobody takes them (a window game on a machine without sound); older ones are dropped.
  static constexpr size_t kCallLimit = 65536;
  /// State as a real backend would have it.
  const std::string& music() const { return music_; }  // "" when no music is loaded
  bool musicPlaying() const { return !music_.empty() && !musicPaused_; }
  bool musicPaused() const { return !music_.empty() && musicPaused_; }
  bool musicLooping() const { return musicLoop_; }
  bool effectsPaused() const { return effectsPaused_; }

 private:
  void record(const std::string& op, const std::string& file = "", bool loop = false, float volume = 0);

  std::deque<AudioCall> calls_;
  std::string music_;
  bool musicLoop_ = false;
  bool musicPaused_ = false;
  bool effectsPaused_ = false;
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
  unsigned nextEffect_ = 1;
};

}  // namespace engine
