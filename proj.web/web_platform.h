// What only the browser can do for the host-neutral host code: sharing (the Web Share API or the
// clipboard), opening addresses in a new tab, the full screen, and the shared board's network
// (fetch) and signatures (page/platform.js).
#pragma once

#include <functional>
#include <map>

#include "platform.h"

namespace web {

class WebPlatform : public host::Platform {
 public:
  bool shareText(const std::string& text) override;
  bool openWebAddress(const std::string& url) override;
  /// The page in and out of the browser's full screen (F11, Alt+Enter).
  void toggleFullscreen() override;
  /// Whether the page has copied every file written so far into IndexedDB (page/storage.js).
  bool stored() override;

  /// A fetch in the page; its answer waits there until pollRequests() hands it to `done`.
  bool httpRequest(const std::string& url, const std::string& body, HttpDone done) override;
  void pollRequests() override;
  bool makeKeyPair(std::string& publicHex, std::string& secretHex) override;
  std::string sha256Hex(const std::string& bytes) override;
  std::string sign(const std::string& secretHex, const std::string& text) override;
  bool keyPairFromSeed(const std::string& seedHex, std::string& publicHex, std::string& secretHex) override;
  bool downloadFile(const std::string& name, const std::string& text) override;
  /// navigator.clipboard.readText(), where the browser allows it (it may ask the player).
  bool readClipboard(size_t maxBytes, TextDone done) override;
  /// A file input in the page (.txt); its text read there, bounded before it is read.
  bool pickTextFile(size_t maxBytes, TextDone done) override;
  /// Where a paste the page saw (Ctrl+V, Cmd+V, the browser's menu) goes, from pollRequests().
  void onPaste(std::function<void(const std::string&)> pasted) { pasted_ = std::move(pasted); }

 private:
  void takeTexts();
  std::map<int, HttpDone> pending_;  // by the page's request number
  std::map<int, TextDone> texts_;    // by the ticket given to the page
  int nextTicket_ = 1;
  std::function<void(const std::string&)> pasted_;
};

}  // namespace web
