// kobi --replay FILE: a recorded run re-simulated headless (one JSON line of outcome), or with
// --window played back in a window at real speed for a person to watch.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "desktop.h"
#include "recording.h"
#include "replay.h"
#include "sdl_audio.h"
#include "sdl_graphics.h"

namespace desktop {

namespace {

using host::Recording;
using host::Replayer;
using host::ReplayOutcome;
using host::ReplayOptions;
using host::outcomeJson;

// Loads a recorded run, replays it and prints the outcome as a JSON line on standard output, with
// exit status 0 only for an ok outcome. runReplay() either re-simulates without a window or calls
// watch(), which sets up SDL and steps a Replayer at a steady pace. A recording that cannot be
// loaded ends in refuse(), while set-up failures in watch() come back in the outcome's error, so
// they are printed the same way.
int refuse(const std::string& why) {
  ReplayOutcome out;
  out.error = why;
  std::printf("%s\n", outcomeJson(out).c_str());
  return 1;
}

// Plays the recording back at 60 frames a second; closing the window stops it early.
ReplayOutcome watch(const Recording& run, const std::string& resources, bool& closed) {
  ReplayOutcome out;
  closed = false;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    out.error = std::string("no display available (") + SDL_GetError() + ")";
    return out;
  }
  // Missing sound does not stop the replay; RecordingAudio then stands in below.
  const bool sound = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_Window* window = SDL_CreateWindow("Kobi - replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        int(run.width), int(run.height), SDL_WINDOW_SHOWN);
  if (!window) {
    out.error = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_Quit();
    return out;
  }
  {
    // This inner scope releases graphics and audio before the window is destroyed and SDL quits.
    std::unique_ptr<SdlGraphics> graphics(SdlGraphics::createForWindow(window, true, resources));
    std::unique_ptr<engine::Audio> audio;
    if (sound) audio = SdlAudio::open(resources);
    if (!audio) audio = std::make_unique<engine::RecordingAudio>();
    if (!graphics) {
      out.error = "cannot draw in the window";
    } else {
      Replayer replayer(run, *graphics, *audio);
      replayer.start();
      Uint64 next = SDL_GetPerformanceCounter();
      const Uint64 frame = SDL_GetPerformanceFrequency() / 60;
      // Testing closed first means no further step runs once the window is closed.
      while (!closed && replayer.step()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
          if (e.type == SDL_QUIT) closed = true;
        // The deadline moves by a fixed step, not from the current time, so a late frame is caught
        // up. If the first step takes 20 ms, its 16.7 ms deadline has passed and nothing is
        // waited; a second step of 5 ms ends at 25 and waits about 8 for 33.3.
        next += frame;
        const Uint64 now = SDL_GetPerformanceCounter();
        // The comparison also keeps the unsigned subtraction from wrapping when the frame is late.
        if (next > now) SDL_Delay(Uint32((next - now) * 1000 / SDL_GetPerformanceFrequency()));
      }
      out = replayer.finish();
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return out;
}

}  // namespace

int runReplay(const host::Options& o) {
  Recording run;
  std::string why;
  if (!host::loadRecording(o.replay, run, why)) return refuse(why);
  const std::string resources = o.resources.empty() ? defaultResourceDir() : o.resources;
  ReplayOutcome out;
  if (o.window) {
    bool closed = false;
    out = watch(run, resources, closed);
    // Only an ok outcome is overridden, so an error already reported is kept.
    if (closed && out.ok) {
      std::fprintf(stderr, "kobi: the window was closed before the end of the replay\n");
      out.ok = false;
      out.error = "stopped before the end";
    }
  } else {
    out = host::replay(run, ReplayOptions{resources, false});
  }
  std::printf("%s\n", outcomeJson(out).c_str());
  return out.ok ? 0 : 1;
}

}  // namespace desktop
