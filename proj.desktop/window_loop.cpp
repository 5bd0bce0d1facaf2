// The window loop.
#include "window_loop.h"

#include <algorithm>
#include <cstdio>

#include "frame_stats.h"
#include "instance_lock.h"
#include "letterbox.h"
#include "sdl_graphics.h"
#include "window_events.h"
#include "window_state.h"

namespace desktop {

namespace {

// Where the frame goes in the window now; also sets the renderer's viewport to it, so that the
// frame is drawn there and the rest is cleared to black bars.
host::Letterbox fitFrame(SDL_Renderer* renderer, engine::Size game) {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const host::Letterbox box = host::Letterbox::fit(game, engine::Size(float(ow), float(oh)));
  const SDL_Rect viewport{box.x, box.y, box.width, box.height};
  SDL_RenderSetViewport(renderer, &viewport);
  return box;
}

// The windowed size and position, followed while the window is not fullscreen.
void follow(SDL_Window* window, WindowState& state) {
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
    return;
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowPosition(window, &x, &y);
  if (w >= 64 && h >= 64) {
    state.width = w;
    state.height = h;
  }
  state.x = x;
  state.y = y;
}

bool isFullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

// A new window's position is taken by many window managers as its frame's, while SDL reports
// (and, once the window is framed, sets) the window's own; the same happens to a window that
// comes out of fullscreen. Where the window landed off by its frame's top left, it is put back
// once it is framed, so that it opens where it was left instead of creeping by the frame at
// every launch or every return from fullscreen.
void settle(SDL_Window* window, const WindowState& place, int x, int y) {
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) return;
  const int dx = x - *place.x, dy = y - *place.y;
  if ((dx || dy) && dx == left && dy == top) SDL_SetWindowPosition(window, *place.x, *place.y);
}

}  // namespace

int windowLoop(host::Session& session, SDL_Window* window, SdlGraphics& graphics, WindowState opened,
               const std::string& statePath, FrameStats* stats) {
  bool running = true;
  SDL_Renderer* r = graphics.renderer();
  const engine::Size game = engine::Director::get()->getWinSize();
  WindowState state = opened;  // a window opened fullscreen keeps its windowed size for later
  follow(window, state);
  Gamepads pads;
  WindowEvents events(session, pads);
  // Where the picture is in the window now, and the renderer's viewport set to it.
  auto fit = [&] {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(r, &ow, &oh);
    events.setGeometry(engine::Size(float(ww), float(wh)), engine::Size(float(ow), float(oh)), fitFrame(r, game));
  };
  fit();
  // The window manager's first placement of a window opened where it was left, or of one that
  // has just left fullscreen (back where it was before, or where it was remembered).
  WindowState place = opened;
  bool settling = opened.x && opened.y && !opened.fullscreen;
  Uint64 settleUntil = SDL_GetTicks64() + 2000;
  bool wasFullscreen = isFullscreen(window);

  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 period = freq / 60;
  Uint64 next = SDL_GetPerformanceCounter() + period;
  Uint64 previousStart = 0;
  graphics.setTiming(stats != nullptr);
  while (running) {
    SDL_Event e;
    while (running && SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_MOVED && settling && !isFullscreen(window)) {
          settling = false;
          settle(window, place, e.window.data1, e.window.data2);
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
          follow(window, state);
      }
      running = events.handle(e);
      const bool fullscreen = isFullscreen(window);
      if (wasFullscreen && !fullscreen && state.x && state.y) {
        place = state;
        settling = true;
        settleUntil = SDL_GetTicks64() + 2000;
      }
      wasFullscreen = fullscreen;
    }
    if (!running) break;
    if (settling && SDL_GetTicks64() > settleUntil) settling = false;
    if (raiseRequested()) {  // a second copy was started: show this one instead
      if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
      SDL_RaiseWindow(window);
    }
    fit();  // the window may have changed size or gone fullscreen
    const Uint64 started = SDL_GetPerformanceCounter();
    const long drawnBefore = graphics.framesDrawn();
    session.frame();
    events.afterFrame();
    if (stats) {
      const double tick = 1.0 / double(freq), work = double(SDL_GetPerformanceCounter() - started) * tick;
      const bool drawn = graphics.framesDrawn() != drawnBefore;
      const double draw = drawn ? graphics.lastDrawSeconds() : 0,
                   present = drawn ? graphics.lastPresentSeconds() : 0;
      stats->add(std::max(0.0, work - draw - present), draw, present,
                 previousStart ? double(started - previousStart) * tick : 0);
      previousStart = started;
    }
    // Pace to 60 frames a second whether or not vsync holds us back; after a long stall
    // (a debugger, a suspended machine) start afresh rather than racing to catch up.
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(Uint32((next - now) * 1000 / freq));
    next += period;
    if (SDL_GetPerformanceCounter() > next + freq / 4) next = SDL_GetPerformanceCounter() + period;
  }
  // Windowed now: the window as it is. Fullscreen: the window as it was before, and fullscreen.
  follow(window, state);
  state.fullscreen = isFullscreen(window);
  if (!statePath.empty()) saveWindowState(statePath, state);
  if (stats) std::fputs(stats->report().c_str(), stdout);
  return 0;
}

}  // namespace desktop
