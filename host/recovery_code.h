// The player's key as a recovery code: the 32 bytes of its Ed25519 seed written as 26 words a
// player can copy by hand and type on another device. 24 words carry the seed and a check byte
// (11 bits a word); the last two are check words of a Reed-Solomon code over GF(2^11), so one
// word typed wrong is always found and named, and two or more are caught.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class RecoveryCode {
 public:
  static constexpr size_t kWordsInList = 2048;  ///< 11 bits a word
  static constexpr size_t kWords = 26;          ///< in one code
  static constexpr size_t kSeedBytes = 32;

  /// The code of a seed (32 bytes as 64 hex digits), lower-case words; empty for anything else.
  static std::vector<std::string> words(const std::string& seedHex);
  /// The code as one line, words separated by single spaces.
  static std::string text(const std::string& seedHex);

  /// What typed text reads as: the seed (hex) when the code is whole, else why not, in words the
  /// player can act on, and the word to look at (1-based, 0 when no one word is to blame).
  struct Reading {
    std::string seedHex;
    std::string problem;
    size_t wrongWord = 0;
  };
  /// Words may be separated by spaces, commas, line breaks or numbers (a code copied with its
  /// numbering), in any case; a word is known by its first four letters.
  static Reading read(const std::string& typed);
  /// The part of pasted or opened text that holds the code: where some lines start with a number
  /// ("1. abide"), as the saved file's do, those lines alone (its heading and advice are no
  /// words of the code); else the whole text.
  static std::string codeIn(const std::string& text);
  /// The most text taken from a paste or a file: a saved code is well under 1 KB.
  static constexpr size_t kTextMax = 64 * 1024;
  /// The most the code box holds: 26 words of six letters and their spaces, with room to spare.
  static constexpr size_t kTypedMax = 400;

  /// The list's word for an index, and the index of a typed word (-1 when it is none of them).
  static const char* word(size_t index);
  static int indexOf(const std::string& typed);

  /// GF(2^11) arithmetic (x^11 + x^2 + 1), exposed for its tests.
  static uint16_t gfMul(uint16_t a, uint16_t b);
  static uint16_t gfPow(unsigned exponent);  ///< alpha^exponent
};

extern const char* const kRecoveryWords[RecoveryCode::kWordsInList];

}  // namespace host
