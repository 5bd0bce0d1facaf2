// Text lines from TrueType fonts through stb_truetype.
#include "text_renderer.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace web {

// `info` keeps pointing into the bytes of `data`, so `data` must not be changed or freed while the
// font is in use.
struct TextRenderer::Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

std::vector<uint32_t> decodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The lead byte's top bits tell how many continuation bytes follow: 0xC3 >> 5 is 6, so one. A
    // continuation byte standing alone, or 0xF8 and above, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= n) {  // a stray or cut-off sequence
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = s[i + size_t(k)];
      if ((cc & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 | 0x29,
      // which is 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so a good character right after it survives: C3 41 reads as
    // U+FFFD and then "A".
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

TextRenderer::TextRenderer(std::string resourceDir) : resourceDir_(std::move(resourceDir)) {}
// Defaulted here and not in the header because destroying the map's unique_ptrs needs the complete
// Font.
TextRenderer::~TextRenderer() = default;

TextRenderer::Font* TextRenderer::font(const std::string& name) {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) return it->second.get();
  auto f = std::make_unique<Font>();
  std::ifstream in(resourceDir_ + "/" + name, std::ios::binary);
  f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that is missing or empty leaves no bytes, and stb_truetype must not be asked to read a
  // header from them.
  const int offset = f->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset)) {
    std::fprintf(stderr, "graphics: cannot open font \"%s\"\n", name.c_str());
    f.reset();
  }
  // The map keeps ownership and its entries are never erased, so this pointer holds as long as the
  // renderer does.
  Font* raw = f.get();
  fonts_[name] = std::move(f);  // a missing font is remembered too, so it is not retried every label
  return raw;
}

bool TextRenderer::render(const std::string& fontName, int pixels, const std::string& text, TextImage& out) {
  Font* f = font(fontName);
  if (!f) return false;
  const stbtt_fontinfo* info = &f->info;
  const float scale = stbtt_ScaleForMappingEmToPixels(info, float(pixels));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
  // Whole pixels, rounded up as the desktop's renderer does; a line is as tall as the font's
  // line skip (ascent, descent and line gap), the baseline at the ascent from the top.
  const int ascent = int(std::ceil(float(asc) * scale));
  // `desc` is negative below the baseline, so subtracting it adds its depth: 800, -200 and a gap
  // of 90 make 1090 font units.
  const int height = std::max(1, int(std::ceil(float(asc - desc + gap) * scale)));
  out = TextImage{};
  if (text.empty()) {
    out.height = height;
    return true;
  }

  struct Placed {
    int glyph;
    float x;
  };
  std::vector<Placed> placed;
  float pen = 0, left = 0, right = 0;
  // Glyph 0 stands for no previous glyph, so the first character gets no kerning, nor does one
  // that follows a character the font lacks.
  int previous = 0;
  for (uint32_t cp : decodeUtf8(text)) {
    const int glyph = stbtt_FindGlyphIndex(info, int(cp));
    if (previous) pen += float(stbtt_GetGlyphKernAdvance(info, previous, glyph)) * scale;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The pen's fraction shifts the outline within its pixel and can change the box. The drawing
    // pass below must use the same fraction, or the measured width would not match what is drawn.
    stbtt_GetGlyphBitmapBoxSubpixel(info, glyph, scale, scale, pen - std::floor(pen), 0, &x0, &y0, &x1, &y1);
    if (x1 > x0) {
      left = std::min(left, std::floor(pen) + float(x0));
      right = std::max(right, std::floor(pen) + float(x1));
    }
    placed.push_back(Placed{glyph, pen});
    pen += float(advance) * scale;
    previous = glyph;
  }
  // Trailing spaces have no pixels of their own; the pen's end position still counts them in the
  // width.
  right = std::max(right, std::ceil(pen));
  // `left` starts at 0 and only falls. A first glyph reaching 2 pixels left of the origin gives
  // -2, and everything moves right by 2.
  const int shift = int(-left);
  out.width = std::max(1, int(right - left));
  out.height = height;
  std::vector<uint8_t> alpha(size_t(out.width) * size_t(out.height), 0);
  // stb_truetype writes a glyph's whole box, blanks included, so each is drawn apart and then
  // merged; drawn straight into the line it could wipe out part of its neighbour.
  std::vector<uint8_t> glyphPixels;
  for (const Placed& p : placed) {
    const float whole = std::floor(p.x), fraction = p.x - whole;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(info, p.glyph, scale, scale, fraction, 0, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    glyphPixels.assign(size_t(w) * size_t(h), 0);
    stbtt_MakeGlyphBitmapSubpixel(info, glyphPixels.data(), w, h, w, scale, scale, fraction, 0, p.glyph);
    for (int y = 0; y < h; ++y) {
      // `y0` counts down from the baseline and is negative above it: with an ascent of 15 and `y0`
      // of -11, the glyph's top row is row 4. Rows beyond the line's height are cut, as that comes
      // from the font's metrics and not from the glyphs.
      const int ty = ascent + y0 + y;
      if (ty < 0 || ty >= out.height) continue;
      for (int x = 0; x < w; ++x) {
        const int tx = shift + int(whole) + x0 + x;
        if (tx < 0 || tx >= out.width) continue;
        uint8_t& dst = alpha[size_t(ty) * size_t(out.width) + size_t(tx)];
        dst = std::max(dst, glyphPixels[size_t(y) * size_t(w) + size_t(x)]);  // overlapping glyphs
      }
    }
  }
  out.rgba.resize(alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    out.rgba[4 * i] = out.rgba[4 * i + 1] = out.rgba[4 * i + 2] = 255;
    out.rgba[4 * i + 3] = alpha[i];
  }
  return true;
}

}  // namespace web
