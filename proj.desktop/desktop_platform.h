// The desktop's side of the host seam: the SDL clipboard, xdg-open for web addresses, and the
// window's full screen.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <vector>

#include "desktop_http.h"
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

  /// libcurl on a worker thread; Ed25519 and SHA-256 through libsodium.
  bool httpRequest(const std::string& url, const std::string& body, HttpDone done) override;
  void pollRequests() override { http_.poll(); }
  bool makeKeyPair(std::string& publicHex, std::string& secretHex) override;
  std::string sha256Hex(const std::string& bytes) override;
  std::string sign(const std::string& secretHex, const std::string& text) override;
  bool keyPairFromSeed(const std::string& seedHex, std::string& publicHex, std::string& secretHex) override;
  /// SDL's clipboard, read at once; none without SDL's video (headless).
  bool readClipboard(size_t maxBytes, TextDone done) override;

 private:
  HttpWorker http_;
  SDL_Window* window_ = nullptr;
  bool fullscreen_ = false;
  std::vector<pid_t> children_;
};

}  // namespace desktop
