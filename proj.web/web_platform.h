// What only the browser can do for the host-neutral host code: sharing (the Web Share API or the
// clipboard), opening addresses in a new tab, and the full screen.
#pragma once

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
};

}  // namespace web
