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

// Letters and signs that draw nothing: Hangul fillers, the blank Braille pattern, Khmer's
// inherent vowels, the combining grapheme joiner, musical formatting marks.
bool blank(uint32_t cp) {
  return cp == 0x115F || cp == 0x1160 || cp == 0x3164 || cp == 0xFFA0 || cp == 0x2800 || cp == 0x17B4 ||
         cp == 0x17B5 || cp == 0x034F || (cp >= 0x1D173 && cp <= 0x1D17A);
}

// Variation selectors (Mongolian ones too): they only change the character before them.
bool selector(uint32_t cp) {
  return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) || (cp >= 0x180B && cp <= 0x180D) ||
         cp == 0x180F;
}

// Combining marks that stack on the character before them.
bool combining(uint32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
         (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

constexpr int kMarksPerCharacter = 2;  ///< enough for any language's accents; more is a tower over the row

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
  // What the last character kept can still take: a selector (one), combining marks (a few).
  bool selectable = false;
  int marks = -1;  // -1: nothing to stack on
  for (size_t i = 0; i < typed.size() && chars < kNameMaxChars;) {
    uint32_t cp;
    if (!decode(typed, i, cp)) {
      ++i;  // a stray byte is dropped, the rest is kept
      continue;
    }
    if (invisible(cp) || blank(cp)) continue;
    if (selector(cp)) {
      if (selectable && !pendingSpace) {
        append(out, cp);
        ++chars;
        selectable = false;
      }
      continue;
    }
    if (combining(cp)) {
      if (marks >= 0 && marks < kMarksPerCharacter && !pendingSpace) {
        append(out, cp);
        ++chars;
        ++marks;
      }
      continue;
    }
    if (space(cp) || cp == '\t') {
      pendingSpace = !out.empty();
      continue;
    }
    selectable = true;
    marks = 0;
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
