// Watching a recorded run on screen over the player's own game: the player's director is set
// aside whole, the recording is replayed frame by frame in a fresh one with the host's drawing
// and sound (fitted into the player's screen), and when the viewer closes everything is put
// back: the director, the random sources, the music. The watched run has its settings in
// memory, its own bridge, and no recorder: nothing of it reaches the player's files.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "recording.h"
#include "replay.h"

namespace host {

/// The host's sound as the game hands it out, remembering what the game last asked of the music
/// and the volumes, so that the game's music comes back after a watched run played its own.
class AudioTrail : public engine::Audio {
 public:
  explicit AudioTrail(engine::Audio& inner) : inner_(inner) {}
  engine::Audio& inner() { return inner_; }
  /// Puts the music, the volumes and the effects' pause back as the game last set them.
  void restore();

  void playMusic(const std::string& file, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  float musicVolume() const override { return inner_.musicVolume(); }
  unsigned playEffect(const std::string& file) override { return inner_.playEffect(file); }
  void setEffectsVolume(float volume) override;
  float effectsVolume() const override { return inner_.effectsVolume(); }
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override { inner_.stopAllEffects(); }

 private:
  engine::Audio& inner_;
  std::string music_;
  bool loop_ = false, musicPaused_ = false, effectsPaused_ = false;
  bool musicVolumeSet_ = false, effectsVolumeSet_ = false;
  float musicVolume_ = 1, effectsVolume_ = 1;
};

class Viewer {
 public:
  /// Why this game cannot show `recording` ("" when it can).
  static std::string refusal(const Recording& recording);
  static constexpr const char* kOtherVersion = "Recorded by another version of the game";

  /// Sets the running director aside and sets the recording's first screen up in a fresh one;
  /// `muted`: the player has the sound off, so the watched run plays none. Check refusal() first.
  Viewer(Recording recording, bool muted);
  /// The watched run's director goes; the player's comes back as it was.
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  /// One frame of the host: `speed()` frames of the recording unless paused or over.
  void frame();
  void setSpeed(int speed) { speed_ = speed == 2 || speed == 4 ? speed : 1; }
  int speed() const { return speed_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  /// The recording has been played to its end (or could not go on: error() says why).
  bool over() const { return over_; }
  const std::string& error() const { return error_; }
  size_t frameAt() const;
  size_t frames() const { return run_.steps.size(); }
  /// The watched run's distance now, in metres.
  int distance() const;
  /// A point on the player's screen where it falls on the watched run's (they differ in shape
  /// when the run was played on another screen), and the scale between the two.
  engine::Vec2 toWatched(engine::Vec2 p) const;
  float scale() const { return scale_; }
  /// The player's director, set aside while the run is watched (the host fits its window to it).
  engine::Director* player() const { return parked_; }
  /// The smallest touch area in the player's screen pixels: the player's and the watched run's.
  void setMinimumTouchSize(float pixels);

 private:
  Recording run_;
  engine::Director* parked_ = nullptr;
  engine::RandomState random_;
  std::unique_ptr<engine::Graphics> graphics_;
  std::unique_ptr<engine::Audio> audio_;
  std::unique_ptr<Replayer> replayer_;
  AudioTrail* trail_ = nullptr;
  int speed_ = 1;
  bool paused_ = false, over_ = false;
  std::string error_;
  float scale_ = 1;
  engine::Vec2 offset_;
};

}  // namespace host
