// The browser's platform services; the page (page/platform.js) does the sharing, the opening, the
// requests and the signing.
#include "web_platform.h"

#include <cstdlib>
#include <memory>

#include "recording.h"

extern "C" {
// page/platform.js
int kobi_share_text(const char* text);
int kobi_open_address(const char* url);
void kobi_toggle_fullscreen();
int kobi_storage_stored();
int kobi_http_start(const char* url, const char* body, int bodyLength);
// The body and error come back as heap buffers that the caller must release with free.
int kobi_http_take(int* status, char** body, int* bodyLength, char** error);
int kobi_key_pair(char* publicHex, char* secretHex);
int kobi_sign(const char* secretHex, const char* text, int length, char* hex);
int kobi_seed_key_pair(const char* seedHex, char* publicHex, char* secretHex);
int kobi_download(const char* name, const char* text, int length);
int kobi_clipboard_read(int ticket, int maxBytes);
int kobi_pick_file(int ticket, int maxBytes);
int kobi_text_take(int* ticket, char** text, char** problem);
}

namespace web {

bool WebPlatform::shareText(const std::string& text) { return kobi_share_text(text.c_str()) != 0; }

bool WebPlatform::openWebAddress(const std::string& url) { return kobi_open_address(url.c_str()) != 0; }

void WebPlatform::toggleFullscreen() { kobi_toggle_fullscreen(); }

bool WebPlatform::stored() { return kobi_storage_stored() != 0; }

bool WebPlatform::httpRequest(const std::string& url, const std::string& body, HttpDone done) {
  // The body goes with its length, so null bytes inside it survive; the address ends at its first
  // one.
  int id = kobi_http_start(url.c_str(), body.data(), static_cast<int>(body.size()));
  if (id <= 0) return false;
  // Kept only once the page has given an id. An answer is picked up in pollRequests and nowhere
  // else, so it cannot be looked up before this entry exists. When the start is refused, `done` is
  // never called.
  pending_[id] = std::move(done);
  return true;
}

void WebPlatform::pollRequests() {
  // Texts are delivered before the answers of the same poll.
  takeTexts();
  // Taken one at a time, each `done` called after the answer is out of the page's hands: a
  // callback that starts a new request never sees itself called back inside.
  for (;;) {
    int status = 0, length = 0;
    char* body = nullptr;
    char* error = nullptr;
    int id = kobi_http_take(&status, &body, &length, &error);
    if (id <= 0) return;
    // Owned before the lookup, so the buffers are freed also when the id is unknown and the loop
    // moves on.
    std::unique_ptr<char, decltype(&std::free)> ownBody(body, &std::free), ownError(error, &std::free);
    auto it = pending_.find(id);
    if (it == pending_.end()) continue;
    // Moved out and erased before the call, because the callback may add to pending_ through
    // httpRequest.
    HttpDone done = std::move(it->second);
    pending_.erase(it);
    HttpAnswer a;
    a.status = status;
    // Copied by length rather than up to a null byte; without a body the answer's stays empty.
    if (body) a.body.assign(body, static_cast<size_t>(length));
    if (error) a.error = error;
    if (done) done(a);
  }
}

bool WebPlatform::makeKeyPair(std::string& publicHex, std::string& secretHex) {
  // Room for 64 and 128 hex digits, each with a terminating null. The caller's strings are written
  // only on success.
  char pk[65] = {}, sk[129] = {};
  if (!kobi_key_pair(pk, sk)) return false;
  publicHex = pk;
  secretHex = sk;
  return true;
}

// The same SHA-256 the recordings' segments are named by.
std::string WebPlatform::sha256Hex(const std::string& bytes) { return host::hashOf(bytes); }

std::string WebPlatform::sign(const std::string& secretHex, const std::string& text) {
  char hex[129] = {};
  // An empty result means that signing failed.
  return kobi_sign(secretHex.c_str(), text.data(), static_cast<int>(text.size()), hex) ? std::string(hex) : std::string();
}

bool WebPlatform::keyPairFromSeed(const std::string& seedHex, std::string& publicHex, std::string& secretHex) {
  char pk[65] = {}, sk[129] = {};
  if (!kobi_seed_key_pair(seedHex.c_str(), pk, sk)) return false;
  publicHex = pk;
  secretHex = sk;
  return true;
}

bool WebPlatform::downloadFile(const std::string& name, const std::string& text) {
  return kobi_download(name.c_str(), text.data(), static_cast<int>(text.size())) != 0;
}

bool WebPlatform::readClipboard(size_t maxBytes, TextDone done) {
  // The number is used up even if the page refuses, so a later request never shares it. On refusal
  // `done` is dropped uncalled.
  const int ticket = nextTicket_++;
  if (!kobi_clipboard_read(ticket, static_cast<int>(maxBytes))) return false;
  texts_[ticket] = std::move(done);
  return true;
}

bool WebPlatform::pickTextFile(size_t maxBytes, TextDone done) {
  const int ticket = nextTicket_++;
  if (!kobi_pick_file(ticket, static_cast<int>(maxBytes))) return false;
  texts_[ticket] = std::move(done);
  return true;
}

// As answers are: one at a time, each out of the page's hands before its `done` runs.
void WebPlatform::takeTexts() {
  for (;;) {
    int ticket = 0;
    char* text = nullptr;
    char* problem = nullptr;
    if (!kobi_text_take(&ticket, &text, &problem)) return;
    std::unique_ptr<char, decltype(&std::free)> ownText(text, &std::free), ownProblem(problem, &std::free);
    // Null pointers become empty strings, so the callback gets two valid strings either way.
    const std::string t = text ? text : "", p = problem ? problem : "";
    // Ticket 0 marks pasted text that no request is waiting for. It goes to the one lasting
    // handler, which is kept for the next paste, and its problem text is not passed on.
    if (ticket == 0) {
      if (pasted_) pasted_(t);
      continue;
    }
    auto it = texts_.find(ticket);
    if (it == texts_.end()) continue;
    // A request's callback runs once: its entry is gone before the call, so it may ask for another
    // text from inside.
    TextDone done = std::move(it->second);
    texts_.erase(it);
    if (done) done(t, p);
  }
}

}  // namespace web
