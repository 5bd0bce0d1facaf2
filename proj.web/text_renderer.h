// Lines of text rendered from TrueType fonts with stb_truetype, laid out the way the desktop's
// font renderer lays them out: the font size is the em size in pixels, the line is as tall as
// the font's line skip, and the text is white with coverage in the alpha channel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace web {

/// One rendered line: RGBA pixels, top row first.
struct TextImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

class TextRenderer {
 public:
  /// Fonts are read from `resourceDir`/<font name> on first use.
  explicit TextRenderer(std::string resourceDir);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  /// Renders `text` (UTF-8) at `pixels` per em. False when the font cannot be read (told once on
  /// stderr). Empty text gives width 0; the height is always the line skip.
  bool render(const std::string& fontName, int pixels, const std::string& text, TextImage& out);

 private:
  struct Font;
  Font* font(const std::string& name);
  std::string resourceDir_;
  std::map<std::string, std::unique_ptr<Font>> fonts_;  // null entries: fonts that failed
};

/// Code points of a UTF-8 string; malformed bytes read as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace web
