// The desktop game: builds the services, launches the application object and runs either the
// window loop (real time, SDL events) or the headless loop (frame clock, automation commands).
#include "desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "automation.h"
#include "desktop_platform.h"
#include "game_host.h"
#include "host_config.h"
#include "sdl_audio.h"
#include "sdl_graphics.h"

namespace host {

namespace {

int headlessLoop(Session& session, const Options& o) {
  std::ifstream script;
  if (!o.script.empty()) {
    script.open(o.script);
    if (!script) {
      std::fprintf(stderr, "kobi: cannot read script %s\n", o.script.c_str());
      return 1;
    }
  }
  std::istream& in = o.script.empty() ? std::cin : script;
  Automation automation(session);
  std::string line;
  bool quit = false;
  while (!quit && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::string answer = automation.handle(line, quit);
    answer += '\n';
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "kobi: standard output closed; stopping\n");
      break;
    }
  }
  return 0;
}

// Window point to screen pixel with the origin at the bottom left.
engine::Vec2 toScreen(SDL_Window* window, SDL_Renderer* renderer, float x, float y, bool normalised) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  if (normalised) return engine::Vec2(x * float(ow), (1.0f - y) * float(oh));
  const float sx = ww > 0 ? float(ow) / float(ww) : 1.0f, sy = wh > 0 ? float(oh) / float(wh) : 1.0f;
  return engine::Vec2(x * sx, float(oh) - y * sy);
}

int windowLoop(Session& session, SDL_Window* window, SdlGraphics& graphics) {
  bool running = true, away = false;
  SDL_FingerID finger = 0;
  bool fingerDown = false, mouseDown = false;
  auto goAway = [&] {
    if (!away) session.app.applicationDidEnterBackground();
    away = true;
  };
  auto comeBack = [&] {
    if (away) session.app.applicationWillEnterForeground();
    away = false;
  };
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 period = freq / 60;
  Uint64 next = SDL_GetPerformanceCounter() + period;
  SDL_Renderer* r = graphics.renderer();
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_APP_WILLENTERBACKGROUND: goAway(); break;
        case SDL_APP_DIDENTERFOREGROUND: comeBack(); break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) goAway();
          if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) comeBack();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown) break;
          mouseDown = true;
          session.touches.began(toScreen(window, r, float(e.button.x), float(e.button.y), false));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
          session.touches.moved(toScreen(window, r, float(e.motion.x), float(e.motion.y), false));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
          mouseDown = false;
          session.touches.ended(toScreen(window, r, float(e.button.x), float(e.button.y), false));
          break;
        case SDL_FINGERDOWN:
          if (fingerDown || mouseDown) break;  // one finger at a time
          fingerDown = true;
          finger = e.tfinger.fingerId;
          session.touches.began(toScreen(window, r, e.tfinger.x, e.tfinger.y, true));
          break;
        case SDL_FINGERMOTION:
          if (fingerDown && e.tfinger.fingerId == finger)
            session.touches.moved(toScreen(window, r, e.tfinger.x, e.tfinger.y, true));
          break;
        case SDL_FINGERUP:
          if (fingerDown && e.tfinger.fingerId == finger) {
            fingerDown = false;
            session.touches.ended(toScreen(window, r, e.tfinger.x, e.tfinger.y, true));
          }
          break;
        default: break;
      }
    }
    if (!running) break;
    session.frame();
    // Pace to 60 frames a second whether or not vsync holds us back; after a long stall
    // (a debugger, a suspended machine) start afresh rather than racing to catch up.
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(Uint32((next - now) * 1000 / freq));
    next += period;
    if (SDL_GetPerformanceCounter() > next + freq / 4) next = SDL_GetPerformanceCounter() + period;
  }
  return 0;
}

}  // namespace

std::string defaultResourceDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "Resources";
  buf[n] = '\0';
  return folderOf(buf) + "/Resources";
}

int runGame(const Options& o) {
  if (o.seed) engine::setFixedSeed(*o.seed);
  const std::string resources = o.resources.empty() ? defaultResourceDir() : o.resources;

  // The window comes first, so that a missing display is told before anything else happens.
  SDL_Window* window = nullptr;
  bool sdlVideo = false, sdlAudio = false;
  if (!o.headless) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");   // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "kobi: no display available (%s); run with --headless for a windowless game\n",
                   SDL_GetError());
      return 1;
    }
    sdlVideo = true;
    // With no X11 or Wayland display SDL falls back to its windowless "offscreen" driver; a
    // player would get an invisible game, so that counts as no display unless it was asked for.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && asked[0])) {
      std::fprintf(stderr,
                   "kobi: no display available (no X11 or Wayland display found); run with --headless for a "
                   "windowless game\n");
      SDL_Quit();
      return 1;
    }
    sdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio) std::fprintf(stderr, "kobi: no audio (%s); the game runs silent\n", SDL_GetError());
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window = SDL_CreateWindow("Kobi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window) {
      std::fprintf(stderr, "kobi: cannot open a window (%s); run with --headless for a windowless game\n",
                   SDL_GetError());
      SDL_Quit();
      return 1;
    }
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

  int status = 0;
  {
    // Declared before the game so that they outlive it: the scene lets go of its textures first.
    DesktopPlatform platform;
    std::unique_ptr<SdlGraphics> graphics;
    std::unique_ptr<engine::Audio> audio;
    engine::RecordingAudio* recording = nullptr;
    GameHost game(o, platform);
    if (o.headless) {
      graphics.reset(SdlGraphics::createOffscreen(o.width, o.height, resources));
      if (graphics) graphics->setDrawingEnabled(false);  // drawn only for screenshots
    } else {
      graphics.reset(SdlGraphics::createForWindow(window, true, resources));
    }
    platform.setGraphics(graphics.get());
    if (!graphics) {
      status = 1;
    } else {
      if (!o.headless && sdlAudio) audio = SdlAudio::open(resources);
      if (!audio) {
        auto rec = std::make_unique<engine::RecordingAudio>();
        recording = rec.get();
        audio = std::move(rec);
      }
      const engine::Size out = graphics->outputSize();
      const engine::Size screen = out.width > 0 ? out : engine::Size(float(o.width), float(o.height));
      if (!game.launch(*graphics, *audio, recording, screen)) {
        status = 1;
      } else {
        status = o.headless ? headlessLoop(game.session(), o) : windowLoop(game.session(), window, *graphics);
      }
    }
  }
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  if (window) SDL_DestroyWindow(window);
  if (sdlVideo) SDL_Quit();
  return status;
}

}  // namespace host
