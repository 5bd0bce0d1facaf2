// The C++ face of the page's Web Audio player: volumes are clamped and effect ids counted here.
#include "web_audio.h"

extern "C" {
// page/audio.js
void kobi_audio_open(const char* resourceDir);
void kobi_audio_close();
void kobi_audio_play_music(const char* file, int loop);
void kobi_audio_stop_music();
void kobi_audio_pause_music();
void kobi_audio_resume_music();
void kobi_audio_music_volume(float volume);
void kobi_audio_play_effect(const char* file);
void kobi_audio_effects_volume(float volume);
void kobi_audio_pause_effects();
void kobi_audio_resume_effects();
void kobi_audio_stop_effects();
}

namespace web {

// The page is given the member's characters, which live as long as the player, not those of the
// caller's string.
WebAudio::WebAudio(const std::string& resourceDir) : resourceDir_(resourceDir) {
  kobi_audio_open(resourceDir_.c_str());
}

WebAudio::~WebAudio() { kobi_audio_close(); }

void WebAudio::playMusic(const std::string& file, bool loop) {
  // The pointer is good only while the caller's string lives, so the name has to be read during
  // the call.
  kobi_audio_play_music(file.c_str(), loop ? 1 : 0);
}
// Whether music is playing or paused is not tracked on this side; these calls go straight to the
// page.
void WebAudio::stopMusic() { kobi_audio_stop_music(); }
void WebAudio::pauseMusic() { kobi_audio_pause_music(); }
void WebAudio::resumeMusic() { kobi_audio_resume_music(); }

void WebAudio::setMusicVolume(float volume) {
  // The clamped value is both stored and sent, so musicVolume() reports what the page was given.
  musicVolume_ = engine::clampVolume(volume);
  kobi_audio_music_volume(musicVolume_);
}

unsigned WebAudio::playEffect(const std::string& file) {
  // The id is counted here and not passed to the page, so it cannot pick out a sound there.
  const unsigned id = nextEffect_++;
  // Unsigned counting wraps to 0 after the largest value, and the next id is then 1 again.
  if (nextEffect_ == 0) nextEffect_ = 1;  // ids are never 0
  kobi_audio_play_effect(file.c_str());
  return id;
}

void WebAudio::setEffectsVolume(float volume) {
  effectsVolume_ = engine::clampVolume(volume);
  kobi_audio_effects_volume(effectsVolume_);
}

void WebAudio::pauseAllEffects() { kobi_audio_pause_effects(); }
void WebAudio::resumeAllEffects() { kobi_audio_resume_effects(); }
void WebAudio::stopAllEffects() { kobi_audio_stop_effects(); }

}  // namespace web
