// The window's frame loop: SDL events to touches, keys and pads, the frame letterboxed into
// the window, fullscreen switching, and the window state kept for the next launch.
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
