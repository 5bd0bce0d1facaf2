// What the host-neutral code asks of the platform it runs on. Each host (the SDL desktop, the
// browser) implements this once; everything else in host/ is shared.
#pragma once

#include <string>

namespace host {

/// The few things only the platform can do. Calls arrive on the engine's thread.
class Platform {
 public:
  virtual ~Platform() = default;

  /// Puts a result where the player can pass it on (clipboard or share sheet). False: it could
  /// not, already reported on stderr.
  virtual bool shareText(const std::string& text) = 0;
  /// Opens an address that passed isWebAddress() in the player's browser. False: nothing was
  /// started, already reported on stderr.
  virtual bool openWebAddress(const std::string& url) = 0;
  /// Switches between a window and the full screen (F11, Alt+Enter); hosts without windows ignore it.
  virtual void toggleFullscreen() {}
  /// Host time passes (also while the game is paused): finished helper processes are let go.
  virtual void tick() {}
  /// True when every file written so far is in lasting storage. Files written by the engine
  /// are synced as they are written on the desktop; the browser copies them to its storage a
  /// little later.
  virtual bool stored() { return true; }
};

}  // namespace host
