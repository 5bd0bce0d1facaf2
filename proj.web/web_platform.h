// What only the browser can do for the host-neutral host code: sharing (the Web Share API or the
// clipboard), opening addresses in a new tab, and screenshots of the WebGL canvas.
#pragma once

#include "platform.h"
#include "webgl_graphics.h"

namespace web {

class WebPlatform : public host::Platform {
 public:
  /// Screenshots are drawn with `graphics`, which must outlive this object.
  explicit WebPlatform(WebGlGraphics* graphics) : graphics_(graphics) {}
  bool shareText(const std::string& text) override;
  bool openWebAddress(const std::string& url) override;
  bool saveScreenshot(const std::string& path, std::string& error) override;
  /// The page in and out of the browser's full screen (F11, Alt+Enter).
  void toggleFullscreen() override;

 private:
  WebGlGraphics* graphics_;
};

}  // namespace web
