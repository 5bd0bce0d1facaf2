// SDL_mixer audio: one music stream, effects on mixer channels, chunks cached by file name.
#include "sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace desktop {

namespace {
// Clamps before scaling, so the mixer gets 0..MIX_MAX_VOLUME; 0.5 becomes 64 of 128.
int mixVolume(float v) { return int(std::lround(engine::clampVolume(v) * MIX_MAX_VOLUME)); }

// Standard error sent to /dev/null for the life of this object. ALSA's library writes a screen of
// its own lines there when there is no sound card; the game says what became of the sound in one.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the old descriptor was saved, since the destructor could not restore it
    // otherwise. The duplicate stays open after null is closed.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    // Flushes while still redirected, so text buffered in the meantime is dropped too.
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool SdlAudio::initSubsystem() {
  QuietStderr quiet;
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

std::unique_ptr<SdlAudio> SdlAudio::open(const std::string& resourceDir) {
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  int opened = 0;
  {
    // The block ends the redirection before the failure message below, which would otherwise
    // vanish as well.
    QuietStderr quiet;
    opened = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048);
  }
  if (opened != 0) {
    std::fprintf(stderr, "kobi: no audio device (%s); the game runs silent\n", Mix_GetError());
    Mix_Quit();
    return nullptr;
  }
  Mix_AllocateChannels(32);
  std::unique_ptr<SdlAudio> a(new SdlAudio(resourceDir));
  Mix_VolumeMusic(MIX_MAX_VOLUME);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  return a;
}

SdlAudio::~SdlAudio() {
  // Playback stops before the music and chunks it reads are freed, and the device closes only
  // after that.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (auto& c : chunks_)
    if (c.second) Mix_FreeChunk(c.second);
  Mix_CloseAudio();
  Mix_Quit();
}

void SdlAudio::reportMissing(const std::string& file) {
  // insert() reports true only for a new name, so music and effects share one message per file.
  if (reported_.insert(file).second)
    std::fprintf(stderr, "audio: cannot load sound \"%s\" (%s)\n", file.c_str(), Mix_GetError());
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
  // The old track goes first, so a failed load leaves silence and a null music_.
  stopMusic();
  music_ = Mix_LoadMUS(path(file).c_str());
  if (!music_) {
    reportMissing(file);
    return;
  }
  Mix_VolumeMusic(mixVolume(musicVolume_));
  Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::stopMusic() {
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
}

void SdlAudio::pauseMusic() {
  if (music_) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
  if (music_) Mix_ResumeMusic();  // never started: nothing to resume
}

void SdlAudio::setMusicVolume(float volume) {
  musicVolume_ = engine::clampVolume(volume);
  Mix_VolumeMusic(mixVolume(musicVolume_));
}

unsigned SdlAudio::playEffect(const std::string& file) {
  // An id is used up even when nothing plays, and it is not the mixer channel's number.
  unsigned id = nextEffect_++;
  if (nextEffect_ == 0) nextEffect_ = 1;  // ids are never 0
  auto it = chunks_.find(file);
  // A failed load is cached as null, so a missing file is not read from disk again.
  if (it == chunks_.end()) it = chunks_.emplace(file, Mix_LoadWAV(path(file).c_str())).first;
  if (!it->second) {
    reportMissing(file);
    return id;
  }
  int channel = Mix_PlayChannel(-1, it->second, 0);
  // The check matters: channel is -1 when none is free, and Mix_Volume would take that as every
  // channel.
  if (channel >= 0) Mix_Volume(channel, mixVolume(effectsVolume_));
  return id;
}

void SdlAudio::setEffectsVolume(float volume) {
  effectsVolume_ = engine::clampVolume(volume);
  // Reaches all channels, so effects already playing change volume too.
  Mix_Volume(-1, mixVolume(effectsVolume_));
}

void SdlAudio::pauseAllEffects() { Mix_Pause(-1); }
void SdlAudio::resumeAllEffects() { Mix_Resume(-1); }
// The chunks stay cached, so later effects need no reload.
void SdlAudio::stopAllEffects() { Mix_HaltChannel(-1); }

}  // namespace desktop
