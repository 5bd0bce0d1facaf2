// The browser's platform services; the page (page/platform.js) does the sharing and the opening.
#include "web_platform.h"

extern "C" {
// page/platform.js
int kobi_share_text(const char* text);
int kobi_open_address(const char* url);
void kobi_toggle_fullscreen();
int kobi_storage_stored();
}

namespace web {

bool WebPlatform::shareText(const std::string& text) { return kobi_share_text(text.c_str()) != 0; }

bool WebPlatform::openWebAddress(const std::string& url) { return kobi_open_address(url.c_str()) != 0; }

void WebPlatform::toggleFullscreen() { kobi_toggle_fullscreen(); }

bool WebPlatform::stored() { return kobi_storage_stored() != 0; }

}  // namespace web
