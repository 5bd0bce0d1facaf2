// What the host-neutral code asks of the platform it runs on. Each host (the SDL desktop, the
// browser) implements this once; everything else in host/ is shared.
#pragma once

#include <functional>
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

  // The network and signatures, for the shared online board. A platform without them keeps the
  // game on its local leaderboard.
  struct HttpAnswer {
    int status = 0;     ///< the HTTP status; 0 when no answer came (offline, server down, timeout)
    std::string body;   ///< at most 9 MiB (a run's recording at its largest)
    std::string error;  ///< why no answer came
  };
  using HttpDone = std::function<void(const HttpAnswer&)>;
  /// Starts an HTTP request in the background (`body` empty: GET, else a JSON POST); `done` is
  /// called later on the engine's thread, from pollRequests(). False: this platform has no network.
  virtual bool httpRequest(const std::string& url, const std::string& body, HttpDone done) {
    (void)url, (void)body, (void)done;
    return false;
  }
  /// Calls `done` of the requests that have finished. Called every frame, also headless.
  virtual void pollRequests() {}
  /// A new Ed25519 key pair as hex; false where the platform cannot make one.
  virtual bool makeKeyPair(std::string& publicHex, std::string& secretHex) {
    (void)publicHex, (void)secretHex;
    return false;
  }
  /// SHA-256 of `bytes` as hex; "" where the platform has no signing.
  virtual std::string sha256Hex(const std::string& bytes) {
    (void)bytes;
    return "";
  }
  /// The Ed25519 signature of `text` with the secret key, as hex; "" when it cannot sign.
  virtual std::string sign(const std::string& secretHex, const std::string& text) {
    (void)secretHex, (void)text;
    return "";
  }
  /// The Ed25519 key pair of a 32-byte seed (64 hex digits), as makeKeyPair() gives them: the
  /// same pair on every platform, so a recovery code brings a player to any device. False where
  /// the platform cannot.
  virtual bool keyPairFromSeed(const std::string& seedHex, std::string& publicHex, std::string& secretHex) {
    (void)seedHex, (void)publicHex, (void)secretHex;
    return false;
  }
  /// Hands the player a file to keep, named `name`: the browser downloads it. False where files
  /// are kept on the platform's own disk (the host writes it beside the settings instead).
  virtual bool downloadFile(const std::string& name, const std::string& text) {
    (void)name, (void)text;
    return false;
  }

  // Text the player brings in: the clipboard, a file they pick. Both answer later on the
  // engine's thread (the browser asks the player first); a text is bounded by `maxBytes`.
  using TextDone = std::function<void(const std::string& text, const std::string& problem)>;
  /// Reads the clipboard's text for a paste; `done` gets it, or "" and why not. False: this
  /// platform has no clipboard to read.
  virtual bool readClipboard(size_t maxBytes, TextDone done) {
    (void)maxBytes, (void)done;
    return false;
  }
  /// Lets the player pick a text file; `done` gets its text, or "" and why not (a picker closed
  /// with no file calls nothing). False where there is no picker (the host then reads the file
  /// it would have saved, beside the settings).
  virtual bool pickTextFile(size_t maxBytes, TextDone done) {
    (void)maxBytes, (void)done;
    return false;
  }
};

}  // namespace host
