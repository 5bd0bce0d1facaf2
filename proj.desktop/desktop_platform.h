// The desktop's side of the host seam: the SDL clipboard, xdg-open for web addresses, and the
// window's full screen.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <vector>

#include "platform.h"

namespace desktop {

class DesktopPlatform : public host::Platform {
 public:
  DesktopPlatform() = default;
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;
  /// The window fullscreen switches; none in a headless run, where only the state is kept.
  void setWindow(SDL_Window* window) { window_ = window; }
  bool fullscreen() const { return fullscreen_; }

  bool shareText(const std::string& text) override;
  /// A direct spawn of xdg-open with the address as its own argument: no shell ever reads it.
  bool openWebAddress(const std::string& url) override;
  void toggleFullscreen() override;
  /// Reaps the browser launchers that have finished.
  void tick() override;

 private:
  SDL_Window* window_ = nullptr;
  bool fullscreen_ = false;
  std::vector<pid_t> children_;
};

}  // namespace desktop
