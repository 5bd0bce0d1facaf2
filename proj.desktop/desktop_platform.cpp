// The desktop platform: clipboard, browser launching and the window's full screen.
#include "desktop_platform.h"

#include <SDL.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Carries out the game's requests to the desktop: clipboard and full screen through SDL, web
// addresses through a spawned xdg-open, HTTP through the worker, and keys, hashes and signatures
// through libsodium, with binary values passed as hex text. HTTP callbacks wait for
// pollRequests(), while the clipboard's runs inside the call. Launched children stay in children_
// until tick() reaps them, so tick() has to be called regularly.
extern char** environ;

namespace desktop {

DesktopPlatform::~DesktopPlatform() {
  // With WNOHANG a launcher that is still running is left alone, so quitting does not wait for it.
  for (pid_t pid : children_) ::waitpid(pid, nullptr, WNOHANG);
}

bool DesktopPlatform::shareText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  std::fprintf(stderr, "host: cannot set the clipboard (%s)\n", SDL_GetError());
  return false;
}

// On true, done has already run, with either the text or a message; on false it never runs. A text
// of exactly maxBytes is still accepted.
bool DesktopPlatform::readClipboard(size_t maxBytes, TextDone done) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;  // headless: no clipboard of the player's
  char* text = SDL_GetClipboardText();             // "" when empty or unreadable, never null in SDL 2
  if (!text) {
    std::fprintf(stderr, "host: cannot read the clipboard (%s)\n", SDL_GetError());
    return false;
  }
  const std::string got = text;
  SDL_free(text);
  if (got.size() > maxBytes)
    done("", "The clipboard holds too much to be a recovery code; nothing was changed");
  else if (got.empty())
    done("", "The clipboard is empty: copy the code's words first");
  else
    done(got, "");
  return true;
}

bool DesktopPlatform::openWebAddress(const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);  // keep our stdout clean
  std::string prog = "xdg-open";
  std::vector<char*> argv{prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // The error is the return value, not errno. Success means that xdg-open was started, not that a
  // page opened.
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "host: cannot start xdg-open for %s (%s)\n", url.c_str(), std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void DesktopPlatform::toggleFullscreen() {
  if (!window_) {
    fullscreen_ = !fullscreen_;
    return;
  }
  // The desktop kind of full screen includes this bit too, so one test covers both kinds.
  const bool on = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0;
  // The desktop's own resolution: no mode change, the frame is letterboxed into it.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    std::fprintf(stderr, "kobi: cannot switch fullscreen (%s)\n", SDL_GetError());
  // Read back from the window, so that a failed switch does not leave the flag wrong.
  fullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DesktopPlatform::tick() {
  for (size_t i = 0; i < children_.size();) {
    // 0 means still running; a reaped child and an error both drop the entry. After an erase i
    // stays put, because the next child slides into its place: with two children and the first
    // finished, the second is checked at index 0.
    if (::waitpid(children_[i], nullptr, WNOHANG) != 0)
      children_.erase(children_.begin() + long(i));
    else
      ++i;
  }
}

}  // namespace desktop

namespace desktop {

bool DesktopPlatform::httpRequest(const std::string& url, const std::string& body, HttpDone done) {
  http_.start(url, body, std::move(done));
  return true;
}

static std::string hex(const unsigned char* bytes, size_t n) {
  // sodium_bin2hex also writes a terminating zero: 32 bytes need 65 characters, and pop_back()
  // leaves 64.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

bool DesktopPlatform::makeKeyPair(std::string& publicHex, std::string& secretHex) {
  // libsodium returns 1 when it is already initialised, so only a negative result is a failure.
  if (sodium_init() < 0) return false;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  publicHex = hex(pk, sizeof pk);
  secretHex = hex(sk, sizeof sk);
  sodium_memzero(sk, sizeof sk);
  return true;
}

bool DesktopPlatform::keyPairFromSeed(const std::string& seedHex, std::string& publicHex, std::string& secretHex) {
  if (sodium_init() < 0) return false;
  unsigned char seed[crypto_sign_SEEDBYTES], pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  size_t got = 0;
  // With no end pointer, a stray character or too many digits is an error; got catches short
  // input, as 62 digits decode without error to 31 bytes where a seed has 32.
  if (sodium_hex2bin(seed, sizeof seed, seedHex.data(), seedHex.size(), nullptr, &got, nullptr) != 0 ||
      got != sizeof seed)
    return false;
  crypto_sign_seed_keypair(pk, sk, seed);
  publicHex = hex(pk, sizeof pk);
  secretHex = hex(sk, sizeof sk);
  sodium_memzero(seed, sizeof seed);
  sodium_memzero(sk, sizeof sk);
  return true;
}

std::string DesktopPlatform::sha256Hex(const std::string& bytes) {
  if (sodium_init() < 0) return "";
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(digest, sizeof digest);
}

// Returns the signature alone, without the text, as 128 hex digits; an empty string means the key
// did not decode to its full length or libsodium did not start.
std::string DesktopPlatform::sign(const std::string& secretHex, const std::string& text) {
  if (sodium_init() < 0) return "";
  unsigned char sk[crypto_sign_SECRETKEYBYTES], signature[crypto_sign_BYTES];
  size_t got = 0;
  if (sodium_hex2bin(sk, sizeof sk, secretHex.data(), secretHex.size(), nullptr, &got, nullptr) != 0 ||
      got != sizeof sk)
    return "";
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), sk);
  sodium_memzero(sk, sizeof sk);
  return hex(signature, sizeof signature);
}

}  // namespace desktop
