// Name cleaning, one code point at a time.
#include "names.h"

#include <cstdint>

namespace scores {
namespace {

// Decodes one UTF-8 sequence at s[i]; false for a malformed, overlong or surrogate sequence.
bool decode(const std::string& s, size_t& i, uint32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return false;
  cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

bool invisible(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0)     // C0, DEL, C1 controls
         || cp == 0xAD || cp == 0x061C || cp == 0x180E  // soft hyphen, Arabic letter mark, Mongolian separator
         || (cp >= 0x200B && cp <= 0x200F)             // zero-width space, joiners, LRM, RLM
         || (cp >= 0x2028 && cp <= 0x202E)             // line/paragraph separators, embeddings, overrides
         || (cp >= 0x2060 && cp <= 0x206F)             // word joiner, invisible operators, isolates
         || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)  // byte-order mark, annotation controls
         || (cp >= 0xE0000 && cp <= 0xE007F);          // tag characters
}

bool space(uint32_t cp) { return cp == ' ' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A); }

void append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string cleanName(const std::string& typed) {
  std::string out;
  size_t chars = 0;
  bool pendingSpace = false;
  for (size_t i = 0; i < typed.size() && chars < kNameMaxChars;) {
    uint32_t cp;
    if (!decode(typed, i, cp)) {
      ++i;  // a stray byte is dropped, the rest is kept
      continue;
    }
    if (invisible(cp)) continue;
    if (space(cp) || cp == '\t') {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) {
      if (chars + 1 >= kNameMaxChars) break;
      out += ' ';
      ++chars;
      pendingSpace = false;
    }
    append(out, cp);
    ++chars;
  }
  return out;
}

}  // namespace scores
