// The window's frame loop: SDL's events handed to the game (window_events.h), the frame
// letterboxed into the window at 60 a second, the window settled where it was left, its state
// kept for the next launch, and a second copy's call to come to the front.
#pragma once

#include <SDL.h>

#include <string>

#include "session.h"
#include "window_state.h"

namespace desktop {

class FrameStats;
class SdlGraphics;

/// Runs until the window is closed. The game keeps the size it was laid out for; the frame is
/// fitted into the window with bars. `opened` is the state the window was opened with; the state
/// at the end is written to `statePath`. With `stats`, every frame's update, draw and present
/// times are added to it.
int windowLoop(host::Session& session, SDL_Window* window, SdlGraphics& graphics, WindowState opened,
               const std::string& statePath, FrameStats* stats = nullptr);

}  // namespace desktop
