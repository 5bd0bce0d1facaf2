// The desktop game: builds the services, launches the application object and runs either the
// window loop (real time, SDL events) or the headless loop (frame clock, automation commands).
#include "desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "automation.h"
#include "desktop_platform.h"
#include "frame_stats.h"
#include "game_host.h"
#include "host_config.h"
#include "instance_lock.h"
#include "letterbox.h"
#include "sdl_audio.h"
#include "sdl_graphics.h"
#include "settings_path.h"
#include "window_loop.h"
#include "window_place.h"
#include "window_state.h"

namespace desktop {

namespace {

const char kWindowIcon[] = "kobi_icon_128.png";

int headlessLoop(host::Session& session, const host::Options& o) {
  std::ifstream script;
  if (!o.script.empty()) {
    script.open(o.script);
    if (!script) {
      std::fprintf(stderr, "kobi: cannot read script %s\n", o.script.c_str());
      return 1;
    }
  }
  std::istream& in = o.script.empty() ? std::cin : script;
  host::Automation automation(session);
  std::string line;
  bool quit = false;
  while (!quit && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string answer = automation.handle(line, quit);
    answer += '\n';
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "kobi: standard output closed; stopping\n");
      break;
    }
  }
  return 0;
}

// The usable areas of the displays SDL knows.
std::vector<DisplayArea> displayAreas() {
  std::vector<DisplayArea> areas;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

// The window as it was left last time (unless --size or --fullscreen say otherwise), fitted onto
// the displays as they are now, with the game's icon. Null with one stderr line when there is no
// window to be had.
SDL_Window* openWindow(const host::Options& o, const std::string& statePath, const std::string& resources,
                       WindowState& want) {
  want.width = o.width;
  want.height = o.height;
  want.fullscreen = o.fullscreen;
  if (!o.sizeGiven) {
    if (std::optional<WindowState> last = loadWindowState(statePath)) {
      want = *last;
      want.fullscreen = last->fullscreen || o.fullscreen;
    } else if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
      // X11 sizes are the screen's pixels: a doubled desktop gets a window of the same look.
      float dpi = 0;
      if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = 0;
      const int scale = desktopScale(SDL_getenv("GDK_SCALE"), dpi);
      want.width *= scale;
      want.height *= scale;
    }
    want = fitToDisplays(want, displayAreas());
  }
  const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE |
                       (want.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  const int x = want.x ? *want.x : int(SDL_WINDOWPOS_CENTERED),
            y = want.y ? *want.y : int(SDL_WINDOWPOS_CENTERED);
  SDL_Window* window = SDL_CreateWindow("Kobi", x, y, want.width, want.height, flags);
  if (!window) {
    std::fprintf(stderr, "kobi: cannot open a window (%s); run with --headless for a windowless game\n",
                 SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 64, 64);
  if (SDL_Surface* icon = IMG_Load((resources + "/" + kWindowIcon).c_str())) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  return window;
}

// A second copy: says so (in a message box too, for a launch from the menu), then asks the first
// to come to the front, and ends before it has read or written anything.
int alreadyRunning(const host::Options& o, const std::string& settingsPath, const InstanceLock& lock) {
  const std::string where = lock.ending()
                                ? "Kobi is still closing with the progress in " + settingsPath +
                                      " (it was stopped and is finishing writing to the disk)."
                                : "Kobi is already running with the progress in " + settingsPath + ".",
                    why = lock.ending() ? "Try again in a moment." :
                                        "This copy closes so that it cannot overwrite what the other one saves.";
  std::fprintf(stderr, "kobi: %s %s\n", where.c_str(), why.c_str());
  if (o.headless) return 1;
  const std::string box = where + "\n\n" + why;  // the box does not break lines of itself
  const char* title = lock.ending() ? "Kobi is still closing" : "Kobi is already running";
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, box.c_str(), nullptr) != 0)
    std::fprintf(stderr, "kobi: cannot show a message box (%s)\n", SDL_GetError());
  askToRaise(lock.holder());  // after the box, which the raised window would cover
  return 1;
}

}  // namespace

std::string resourceDirFor(const std::string& binary) {
  const std::string bin = host::folderOf(binary);
  const std::string prefix = host::folderOf(bin);
  // Beside the binary in a build folder; under the prefix of an installed PREFIX/bin/kobi (a home
  // prefix's share/games/kobi) or PREFIX/games/kobi (the system's share/kobi).
  for (const std::string& dir : {bin + "/Resources", prefix + "/share/games/kobi/Resources"})
    if (::access(dir.c_str(), R_OK | X_OK) == 0) return dir;
  return prefix + "/share/kobi/Resources";
}

std::string defaultResourceDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "Resources";
  buf[n] = '\0';
  return resourceDirFor(buf);
}

int runGame(const host::Options& o) {
  if (o.seed) engine::setFixedSeed(*o.seed);
  const std::string resources = o.resources.empty() ? defaultResourceDir() : o.resources;
  const std::string settingsPath = o.settings.empty() ? defaultSettingsPath() : o.settings;

  // One copy per settings file: a second copy would overwrite the first's progress when it saves.
  listenForRaise();
  InstanceLock lock(settingsPath);
  if (lock.state() == InstanceLock::State::taken) return alreadyRunning(o, settingsPath, lock);
  if (lock.state() == InstanceLock::State::refused) {
    const std::string why = "Cannot use the lock " + lock.path() + " (" + lock.error() +
                            "): this user cannot open it (was the game run with sudo?). Remove it, or give it "
                            "back with chown, and start again.";
    std::fprintf(stderr, "kobi: %s\n", why.c_str());
    if (!o.headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kobi cannot start", why.c_str(), nullptr);
    return 1;
  }
  if (lock.state() == InstanceLock::State::held && lock.notWritable())
    std::fprintf(stderr,
                 "kobi: the lock %s cannot be written by this user (was the game run with sudo?); it still keeps a "
                 "second copy out\n",
                 lock.path().c_str());
  if (lock.state() == InstanceLock::State::unlocked)
    std::fprintf(stderr, "kobi: cannot make the lock %s (%s); a second copy of the game would not be stopped\n",
                 lock.path().c_str(), lock.error().c_str());

  // The window comes first, so that a missing display is told before anything else happens.
  SDL_Window* window = nullptr;
  WindowState windowState;  // as the window was opened
  bool sdlVideo = false, sdlAudio = false;
  if (!o.headless) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A windowed game shares the desktop: the compositor keeps drawing the windows around it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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
    sdlAudio = SdlAudio::initSubsystem();
    if (!sdlAudio) std::fprintf(stderr, "kobi: no audio (%s); the game runs silent\n", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      std::fprintf(stderr, "kobi: no game controllers (%s)\n", SDL_GetError());
    window = openWindow(o, windowStatePath(settingsPath), resources, windowState);
    if (!window) {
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
    host::Options withSettings = o;
    withSettings.settings = settingsPath;
    host::GameHost game(withSettings, platform);
    if (o.headless) {
      // Drawn at the size the game lays out for, so screenshots show it unstretched.
      const engine::Size laid = host::Letterbox::layoutSize(engine::Size(float(o.width), float(o.height)));
      graphics.reset(SdlGraphics::createOffscreen(int(laid.width), int(laid.height), resources));
      if (graphics) graphics->setDrawingEnabled(false);  // drawn only for screenshots
    } else {
      graphics.reset(SdlGraphics::createForWindow(window, true, resources));
      // For measuring only: the drawing backend's plain reference path, as the baseline of --stats.
      const char* reference = SDL_getenv("KOBI_DRAW_REFERENCE");
      if (graphics && reference && std::string(reference) == "1") graphics->setReference(true);
    }
    platform.setWindow(window);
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
        FrameStats stats;
        status = o.headless ? headlessLoop(game.session(), o)
                            : windowLoop(game.session(), window, *graphics, windowState,
                                         windowStatePath(settingsPath), o.stats ? &stats : nullptr);
      }
    }
  }
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  if (window) SDL_DestroyWindow(window);
  if (sdlVideo) SDL_Quit();
  return status;
}

}  // namespace desktop
