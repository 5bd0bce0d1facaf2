// Where the window opens: a remembered or default window fitted whole onto one of the displays,
// whatever screens were unplugged or changed since it was saved.
#pragma once

#include <vector>

#include "window_state.h"

namespace desktop {

/// A display's usable area (without panels and docks), in the units of SDL's window positions.
struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;
};

/// Room kept for the window manager's frame when a window is shrunk to fit: a title bar above, a
/// border below.
constexpr int kFrameTop = 32, kFrameBottom = 8;

/// The window made to fit: a size larger than its display shrinks, keeping its shape, and a
/// position is moved onto the display the window overlaps most (or centred on the first display
/// when it overlaps none) so that all of it shows. With no displays known it is left as it is.
WindowState fitToDisplays(WindowState want, const std::vector<DisplayArea>& displays);

/// The desktop's scale factor (2 on a doubled HiDPI desktop), from GDK_SCALE when it is set, else
/// from the display's dots per inch; 1 when neither says otherwise.
int desktopScale(const char* gdkScale, float dpi);

}  // namespace desktop
