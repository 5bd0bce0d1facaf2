// The recovery code: a seed as words and back, with the check that names a wrong word.
#include "recovery_code.h"

#include <array>
#include <cctype>

#include "recording.h"

namespace host {
namespace {

// The nonzero elements form a cycle of this length under multiplication, so exponents wrap at 2047
// and a logarithm runs from 0 to 2046.
constexpr unsigned kField = 2047;  // nonzero elements of GF(2^11)
constexpr uint16_t kPoly = 0x805;  // x^11 + x^2 + 1, primitive
constexpr size_t kDataWords = 24;  // 256 bits of seed and 8 of check

// Powers of the generator and their logarithms, which turn a product into a sum. `exp` holds the
// cycle twice so that a sum of two logarithms, at most 4092, indexes it without a modulo. Zero has
// no logarithm: `log[0]` stays 0, the same as `log[1]`, so callers must deal with zero first.
struct Tables {
  std::array<uint16_t, 2 * kField> exp{};
  std::array<uint16_t, 2048> log{};
  Tables() {
    uint16_t x = 1;
    for (unsigned i = 0; i < kField; ++i) {
      exp[i] = exp[i + kField] = x;
      log[x] = uint16_t(i);
      x = uint16_t(x << 1);
      // Bit 11 is outside the field; the XOR clears it and folds it into the low bits, as in 0x400
      // -> 0x800 -> 0x005.
      if (x & 0x800) x ^= kPoly;
    }
  }
};
const Tables& tables() {
  static const Tables t;
  return t;
}

// `b` must not be zero. Adding kField keeps the index from going negative: it lies between 1 and
// 4093, inside the doubled table.
uint16_t gfDiv(uint16_t a, uint16_t b) {
  if (a == 0) return 0;
  const Tables& t = tables();
  return t.exp[t.log[a] + kField - t.log[b]];
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes either letter case. On a bad digit it returns false with `bytes` partly filled.
bool seedBytes(const std::string& hex, std::string& bytes) {
  if (hex.size() != 2 * RecoveryCode::kSeedBytes) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += char(hi * 16 + lo);
  }
  return true;
}

std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The first byte of the seed's SHA-256: what tells a miscorrected code from the player's.
unsigned checkByte(const std::string& seed) {
  // The hash is taken over the raw seed bytes, not their hex form, and comes back as hex digits:
  // one starting "3f" gives 63.
  const std::string digest = hashOf(seed);
  return unsigned(hexDigit(digest[0]) * 16 + hexDigit(digest[1]));
}

// The 24 data symbols: the seed's bits then the check byte, 11 bits a symbol, high bits first.
std::array<uint16_t, RecoveryCode::kWords> symbolsOf(const std::string& seed) {
  std::string bits = seed;
  bits += char(checkByte(seed));
  std::array<uint16_t, RecoveryCode::kWords> s{};
  for (size_t bit = 0; bit < kDataWords * 11; ++bit) {
    const bool on = (static_cast<unsigned char>(bits[bit / 8]) >> (7 - bit % 8)) & 1;
    // Symbols straddle bytes: bit 8, the top bit of byte 1, becomes bit 2 of symbol 0, and bit 11
    // starts symbol 1.
    s[bit / 11] = uint16_t(s[bit / 11] | (on << (10 - bit % 11)));
  }
  // Two check symbols make both syndromes zero: sum(s_i) = 0 and sum(s_i * alpha^i) = 0.
  uint16_t a = 0, b = 0;
  for (size_t i = 0; i < kDataWords; ++i) {
    a ^= s[i];
    b ^= RecoveryCode::gfMul(s[i], RecoveryCode::gfPow(unsigned(i)));
  }
  const uint16_t p24 = RecoveryCode::gfPow(24), p25 = RecoveryCode::gfPow(25);
  // Addition here is XOR, so the two conditions read s24 ^ s25 = a and s24*p24 ^ s25*p25 = b.
  // Putting s25 = a ^ s24 into the second gives s24. The divisor is nonzero because the two powers
  // differ.
  s[24] = gfDiv(uint16_t(b ^ RecoveryCode::gfMul(a, p25)), uint16_t(p24 ^ p25));
  s[25] = uint16_t(a ^ s[24]);
  return s;
}

// Undoes the packing of symbolsOf from the 24 data symbols alone; the last byte is handed out as
// `check` for the caller to compare with checkByte.
std::string seedOf(const std::array<uint16_t, RecoveryCode::kWords>& s, unsigned& check) {
  std::string bytes(RecoveryCode::kSeedBytes + 1, '\0');
  for (size_t bit = 0; bit < kDataWords * 11; ++bit)
    if ((s[bit / 11] >> (10 - bit % 11)) & 1) bytes[bit / 8] = char(bytes[bit / 8] | (1 << (7 - bit % 8)));
  check = static_cast<unsigned char>(bytes.back());
  bytes.pop_back();
  return bytes;
}

std::string quoted(const std::string& w) { return "\xe2\x80\x9c" + w + "\xe2\x80\x9d"; }

}  // namespace

uint16_t RecoveryCode::gfMul(uint16_t a, uint16_t b) {
  if (a == 0 || b == 0) return 0;
  const Tables& t = tables();
  return t.exp[t.log[a] + t.log[b]];
}

uint16_t RecoveryCode::gfPow(unsigned exponent) { return tables().exp[exponent % kField]; }

const char* RecoveryCode::word(size_t index) { return index < kWordsInList ? kRecoveryWords[index] : ""; }

// Only the first four letters count, in any case, so a slip later in the word still finds it.
// Anything shorter gives -1.
int RecoveryCode::indexOf(const std::string& typed) {
  if (typed.size() < 4) return -1;
  std::string lower;
  for (char c : typed) lower += char(std::tolower(static_cast<unsigned char>(c)));
  // The list is sorted and its words differ in their first four letters.
  size_t lo = 0, hi = kWordsInList;
  const std::string prefix = lower.substr(0, 4);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = std::string(kRecoveryWords[mid]).substr(0, 4).compare(prefix);
    if (c == 0) return int(mid);
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// Gives an empty list when `seedHex` is malformed, and text() then gives an empty string.
std::vector<std::string> RecoveryCode::words(const std::string& seedHex) {
  std::string seed;
  if (!seedBytes(seedHex, seed)) return {};
  std::vector<std::string> out;
  for (uint16_t s : symbolsOf(seed)) out.push_back(kRecoveryWords[s]);
  return out;
}

std::string RecoveryCode::text(const std::string& seedHex) {
  std::string out;
  for (const std::string& w : words(seedHex)) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Picks the code out of a text with numbered lines: "Keep this", "1. alpha", "2) beta" gives only
// the words alpha and beta. The numbers are dropped, not used for sorting, so lines must already
// be in order. With no numbered line the whole text is returned.
std::string RecoveryCode::codeIn(const std::string& text) {
  std::string numbered;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    size_t i = at;
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t digits = i;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i > digits && i < end && (text[i] == '.' || text[i] == ')'))
      numbered.append(text, i + 1, end - i - 1).push_back('\n');
    at = end + 1;
  }
  return numbered.empty() ? text : numbered;
}

RecoveryCode::Reading RecoveryCode::read(const std::string& typed) {
  Reading r;
  std::vector<std::string> tokens;
  std::string token;
  // Runs one step past the end, where a made-up space closes the last token.
  for (size_t i = 0; i <= typed.size(); ++i) {
    const unsigned char c = i < typed.size() ? static_cast<unsigned char>(typed[i]) : ' ';
    if (std::isalpha(c)) {
      token += char(c);
    } else if (!token.empty()) {
      tokens.push_back(token);
      token.clear();
    }
  }
  if (tokens.size() != kWords) {
    r.problem = "A recovery code has " + std::to_string(kWords) + " words; " + std::to_string(tokens.size()) +
                (tokens.size() == 1 ? " was" : " were") + " typed";
    return r;
  }
  std::array<uint16_t, kWords> s{};
  for (size_t i = 0; i < kWords; ++i) {
    const int index = indexOf(tokens[i]);
    if (index < 0) {
      r.wrongWord = i + 1;
      r.problem =
          "Word " + std::to_string(i + 1) + ", " + quoted(tokens[i]) + ", is not a word of recovery codes";
      return r;
    }
    s[i] = uint16_t(index);
  }
  uint16_t s0 = 0, s1 = 0;
  for (size_t i = 0; i < kWords; ++i) {
    // s0 and s1 are the syndromes that symbolsOf made zero; any single changed word makes both
    // nonzero.
    s0 ^= s[i];
    s1 ^= gfMul(s[i], gfPow(unsigned(i)));
  }
  const std::string manyWrong = "More than one word is wrong: check the code word by word";
  if (s0 != 0 || s1 != 0) {
    // One wrong word e at position j leaves s0 = e and s1 = e * alpha^j.
    const unsigned j = s0 && s1 ? tables().log[gfDiv(s1, s0)] : kField;
    if (j >= kWords) {
      r.problem = manyWrong;
      return r;
    }
    s[j] ^= s0;
    unsigned check = 0;
    const std::string seed = seedOf(s, check);
    // Several wrong words can imitate one wrong word at some valid position; the check byte of the
    // corrected seed tells these apart.
    if (check != checkByte(seed)) {
      r.problem = manyWrong;
      return r;
    }
    // The correction serves only to name the word, counted from 1; `seedHex` is not filled in, so
    // the player has to type the code again.
    r.wrongWord = j + 1;
    r.problem =
        "Word " + std::to_string(j + 1) + ", " + quoted(tokens[j]) + ", is wrong: check it against the code";
    return r;
  }
  unsigned check = 0;
  const std::string seed = seedOf(s, check);
  // Three or more wrong words can still cancel to zero in both syndromes, so the check byte is
  // compared here too.
  if (check != checkByte(seed)) {
    r.problem = manyWrong;
    return r;
  }
  r.seedHex = hexOf(seed);
  return r;
}

}  // namespace host
