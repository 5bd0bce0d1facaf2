// The desktop's side of the host seam: the SDL clipboard, xdg-open for web addresses, and
// screenshots from the SDL renderer.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <vector>

#include "platform.h"

namespace host {

class SdlGraphics;

class DesktopPlatform : public Platform {
 public:
  /// Screenshots come from `graphics` once set (it is made after the services).
  DesktopPlatform() = default;
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;
  void setGraphics(SdlGraphics* graphics) { graphics_ = graphics; }
  /// The window fullscreen switches; none in a headless run, where only the state is kept.
  void setWindow(SDL_Window* window) { window_ = window; }
  bool fullscreen() const { return fullscreen_; }

  bool shareText(const std::string& text) override;
  /// A direct spawn of xdg-open with the address as its own argument: no shell ever reads it.
  bool openWebAddress(const std::string& url) override;
  /// Draws the running scene even when a headless run keeps drawing off, then writes it.
  bool saveScreenshot(const std::string& path, std::string& error) override;
  void toggleFullscreen() override;
  /// Reaps the browser launchers that have finished.
  void tick() override;

 private:
  SdlGraphics* graphics_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool fullscreen_ = false;
  std::vector<pid_t> children_;
};

}  // namespace host
