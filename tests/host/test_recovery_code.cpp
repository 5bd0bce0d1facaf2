// The recovery code: a seed comes back from its words however they are typed, one wrong word is
// named, more are caught; and the QR code of a text reads back as that text in a real decoder
// (Debian's zbarimg, from scripts/packages.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "../common/temp_folder.h"
#include "qr_code.h"
#include "recovery_code.h"

using host::QrCode;
using host::RecoveryCode;

namespace {

const char* const kSeeds[] = {
    "0000000000000000000000000000000000000000000000000000000000000000",
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
    "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
};

std::string joined(const std::vector<std::string>& words, const std::string& gap = " ") {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : gap) + w;
  return out;
}

}  // namespace

TEST(RecoveryCode, TheFieldsGeneratorReachesEveryNonzeroElement) {
  std::set<uint16_t> seen;
  for (unsigned i = 0; i < 2047; ++i) seen.insert(RecoveryCode::gfPow(i));
  EXPECT_EQ(seen.size(), 2047u);
  EXPECT_EQ(seen.count(0), 0u);
  EXPECT_EQ(RecoveryCode::gfMul(RecoveryCode::gfPow(700), RecoveryCode::gfPow(1400)),
            RecoveryCode::gfPow(53));
}

TEST(RecoveryCode, TheListIsSortedAndEachWordIsKnownByItsFirstFourLetters) {
  for (size_t i = 0; i < RecoveryCode::kWordsInList; ++i) {
    const std::string w = RecoveryCode::word(i);
    ASSERT_GE(w.size(), 4u) << w;
    EXPECT_EQ(RecoveryCode::indexOf(w), int(i)) << w;
    if (i > 0) {
      EXPECT_LT(std::string(RecoveryCode::word(i - 1)).substr(0, 4), w.substr(0, 4)) << w;
    }
  }
  EXPECT_EQ(RecoveryCode::indexOf("xyzw"), -1);
  EXPECT_EQ(RecoveryCode::indexOf("abi"), -1) << "three letters say too little";
}

TEST(RecoveryCode, ASeedComesBackFromItsWordsHoweverTheyAreTyped) {
  for (const char* seed : kSeeds) {
    const auto words = RecoveryCode::words(seed);
    ASSERT_EQ(words.size(), RecoveryCode::kWords) << seed;
    std::string numbered, prefixes, shouted;
    for (size_t i = 0; i < words.size(); ++i) {
      numbered += std::to_string(i + 1) + ". " + words[i] + "\n";
      prefixes += words[i].substr(0, 4) + (i % 2 ? "," : "  ");
      for (char c : words[i]) shouted += char(std::toupper(static_cast<unsigned char>(c)));
      shouted += ' ';
    }
    for (const std::string& typed :
         {joined(words), numbered, prefixes, shouted, " " + joined(words, "\t") + "\n"}) {
      const auto r = RecoveryCode::read(typed);
      EXPECT_EQ(r.seedHex, seed) << typed << ": " << r.problem;
      EXPECT_EQ(r.problem, "");
    }
  }
  EXPECT_TRUE(RecoveryCode::words("12").empty());
  EXPECT_TRUE(RecoveryCode::words(std::string(64, 'g')).empty());
}

// Text pasted or opened: the saved file as it is (its heading and advice hold words too, which
// are no part of the code), the numbered lines alone, with Windows line ends, on one line, and
// a code without numbers, as copied from a note.
TEST(RecoveryCode, TheCodeIsFoundInTheSavedFilesTextAndInPlainWords) {
  const auto words = RecoveryCode::words(kSeeds[3]);
  std::string numbered, crlf, oneLine;
  for (size_t i = 0; i < words.size(); ++i) {
    numbered += std::to_string(i + 1) + ". " + words[i] + "\n";
    crlf += "  " + std::to_string(i + 1) + ") " + words[i] + "\r\n";
    oneLine += (i ? " " : "") + std::to_string(i + 1) + ". " + words[i];
  }
  const std::string saved =
      "Kobi recovery code for Ada 2\n\nWhoever has these words can play as you: keep them.\n"
      "On a new device, open the leaderboard, then Recovery code, Enter a code.\n\n" +
      numbered;
  for (const std::string& text : {saved, numbered, crlf, oneLine, "\n " + joined(words) + "\n\n"}) {
    const auto r = RecoveryCode::read(RecoveryCode::codeIn(text));
    EXPECT_EQ(r.seedHex, kSeeds[3]) << text << ": " << r.problem;
  }
  // Prose with no numbered line is all words, and is refused as such.
  EXPECT_EQ(RecoveryCode::read(RecoveryCode::codeIn("Dear Ada,\nhere is the shopping list")).problem,
            "A recovery code has 26 words; 7 were typed");
}

// Any one word swapped for another of the list is found at its place, whichever it is.
TEST(RecoveryCode, OneWrongWordIsNamedWhereverItIs) {
  for (const char* seed : kSeeds) {
    const auto words = RecoveryCode::words(seed);
    for (size_t at = 0; at < words.size(); ++at)
      for (size_t other : {size_t(0), size_t(1), size_t(777), size_t(2047)}) {
        auto typed = words;
        if (typed[at] == RecoveryCode::word(other)) continue;
        typed[at] = RecoveryCode::word(other);
        const auto r = RecoveryCode::read(joined(typed));
        EXPECT_EQ(r.seedHex, "");
        EXPECT_EQ(r.wrongWord, at + 1)
            << seed << " word " << at + 1 << " as " << typed[at] << ": " << r.problem;
        EXPECT_EQ(r.problem.rfind("Word " + std::to_string(at + 1) + ", \xe2\x80\x9c" + typed[at], 0), 0u)
            << r.problem;
      }
  }
}

TEST(RecoveryCode, WhatIsNotACodeIsToldAndNoSeedComesOfIt) {
  const auto words = RecoveryCode::words(kSeeds[2]);
  struct Case {
    std::string typed;
    size_t wrongWord;
    const char* says;
  };
  auto with = [&](size_t at, const std::string& w) {
    auto t = words;
    t[at] = w;
    return joined(t);
  };
  auto two = words;
  two[3] = words[4];
  two[17] = words[18];
  const Case cases[] = {
      {"", 0, "A recovery code has 26 words; 0 were typed"},
      {joined({words.begin(), words.end() - 1}), 0, "A recovery code has 26 words; 25 were typed"},
      {joined(words) + " " + words[0], 0, "A recovery code has 26 words; 27 were typed"},
      {with(9, "qzxv"), 10, "Word 10, \xe2\x80\x9cqzxv\xe2\x80\x9d, is not a word of recovery codes"},
      {with(0, "ab"), 1,
       "Word 1, \xe2\x80\x9c"
       "ab\xe2\x80\x9d, is not a word of recovery codes"},
      {joined(two), 0, "More than one word is wrong: check the code word by word"},
  };
  for (const Case& c : cases) {
    const auto r = RecoveryCode::read(c.typed);
    EXPECT_EQ(r.seedHex, "") << c.says;
    EXPECT_EQ(r.problem, c.says);
    EXPECT_EQ(r.wrongWord, c.wrongWord) << c.says;
  }
}

namespace {

// The code as a grey image with the quiet zone around it, `scale` pixels a module.
void writePgm(const QrCode& code, const std::string& path, int scale) {
  const int side = (code.size() + 8) * scale;
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << side << " " << side << "\n255\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int r = y / scale - 4, c = x / scale - 4;
      const bool dark = r >= 0 && c >= 0 && r < code.size() && c < code.size() && code.dark(r, c);
      out.put(dark ? char(0) : char(255));
    }
}

std::string decoded(const std::string& path) {
  std::string out;
  FILE* p =
      ::popen(("zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

TEST(QrCode, EachTextReadsBackInADecoderWhateverMaskItGets) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  TempFolder folder("kobi-qr");
  std::string longest;
  for (size_t i = 0; i < QrCode::kMaxBytes; ++i) longest += char('a' + i % 26);
  std::set<int> masks;
  // Plain ASCII: a decoder guesses the character set of other bytes (no ECI header is written).
  std::vector<std::string> texts = {"kobi", longest, "Kobi 123 {}\"'~"};
  for (const char* seed : kSeeds) texts.push_back(RecoveryCode::text(seed));
  for (int i = 0; i < 12; ++i) texts.push_back(RecoveryCode::text(std::string(64, "0123456789abcdef"[i])));
  for (size_t i = 0; i < texts.size(); ++i) {
    const QrCode code = QrCode::encode(texts[i]);
    ASSERT_EQ(code.size(), 57);
    masks.insert(code.mask());
    const std::string file = folder.path() + "/code" + std::to_string(i) + ".pgm";
    writePgm(code, file, 3);
    EXPECT_EQ(decoded(file), texts[i]) << "mask " << code.mask();
  }
  EXPECT_GT(masks.size(), 1u) << "the texts should exercise more than one mask";
  EXPECT_EQ(QrCode::encode(longest + "x").size(), 0) << "one byte too many";
}

// Every mask a code may get, each with its format bits, reads back: the one chosen for a text
// is only ever one of them.
TEST(QrCode, EveryMaskReadsBackInADecoder) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  TempFolder folder("kobi-qr-masks");
  const std::string text = RecoveryCode::text(kSeeds[2]);
  for (int mask = 0; mask < 8; ++mask) {
    const QrCode code = QrCode::encode(text, mask);
    ASSERT_EQ(code.mask(), mask);
    const std::string file = folder.path() + "/mask" + std::to_string(mask) + ".pgm";
    writePgm(code, file, 3);
    EXPECT_EQ(decoded(file), text) << "mask " << mask;
  }
}
