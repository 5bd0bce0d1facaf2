// The desktop's side of the host seam: the SDL clipboard, xdg-open for web addresses, and
// screenshots from the SDL renderer.
#pragma once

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

  bool shareText(const std::string& text) override;
  /// A direct spawn of xdg-open with the address as its own argument: no shell ever reads it.
  bool openWebAddress(const std::string& url) override;
  /// Draws the running scene even when a headless run keeps drawing off, then writes it.
  bool saveScreenshot(const std::string& path, std::string& error) override;
  /// Reaps the browser launchers that have finished.
  void tick() override;

 private:
  SdlGraphics* graphics_ = nullptr;
  std::vector<pid_t> children_;
};

}  // namespace host
