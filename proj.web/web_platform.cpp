// The browser's platform services; the page (page/platform.js) does the sharing and the opening.
#include "web_platform.h"

#include "engine/director/director.h"

extern "C" {
// page/platform.js
int kobi_share_text(const char* text);
int kobi_open_address(const char* url);
void kobi_toggle_fullscreen();
}

namespace web {

bool WebPlatform::shareText(const std::string& text) { return kobi_share_text(text.c_str()) != 0; }

bool WebPlatform::openWebAddress(const std::string& url) { return kobi_open_address(url.c_str()) != 0; }

void WebPlatform::toggleFullscreen() { kobi_toggle_fullscreen(); }

bool WebPlatform::saveScreenshot(const std::string& path, std::string& error) {
  if (!graphics_) {
    error = "no renderer to take a screenshot with";
    return false;
  }
  // Drawn now and read back in the same task, before the browser shows (and clears) the canvas;
  // frames between screenshots stay undrawn as before.
  struct DrawingOn {
    WebGlGraphics& g;
    bool before;
    ~DrawingOn() { g.setDrawingEnabled(before); }
  } on{*graphics_, graphics_->drawingEnabled()};
  on.g.setDrawingEnabled(true);
  engine::Director::get()->drawScene();
  if (on.g.saveScreenshot(path)) return true;
  error = "cannot write a screenshot to " + path;
  return false;
}

}  // namespace web
