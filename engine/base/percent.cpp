/*
 * Escapes the bytes picked by a caller's predicate as %XX and strictly reverses it; both
 * directions need the same predicate, and it must cover '%' for text to round-trip.
 */
#include "engine/base/percent.h"

namespace engine {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percentEncode(const std::string& in, EscapedByte escaped) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    if (escaped(c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// On failure `out` keeps the bytes decoded before the bad one.
bool percentDecode(const std::string& in, std::string& out, EscapedByte escaped) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c == '%') {
      // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 rejects it.
      if (i + 2 >= in.size()) return false;
      const int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (escaped(c)) {
      return false;
    } else {
      out += static_cast<char>(c);
    }
  }
  return true;
}

}  // namespace engine
