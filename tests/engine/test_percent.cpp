// Percent-escaping of the line-based files: every byte comes back as it went in, and a reader
// refuses what its writer would never have left raw.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/percent.h"

namespace {

bool lineBreaking(unsigned char c) { return c <= 0x20 || c == 0x7f || c == '%' || c == '='; }

TEST(Percent, EveryByteSurvivesARoundTripAloneAndInARun) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const std::string one = std::string("k") + char(b) + char(b);
    std::string back;
    const std::string written = engine::percentEncode(one, lineBreaking);
    ASSERT_TRUE(engine::percentDecode(written, back, lineBreaking)) << "byte " << b << " as " << written;
    EXPECT_EQ(back, one) << "byte " << b;
    for (unsigned char c : written) EXPECT_FALSE(lineBreaking(c) && c != '%') << "byte " << b << " left raw";
    all += char(b);
  }
  std::string back;
  ASSERT_TRUE(engine::percentDecode(engine::percentEncode(all, lineBreaking), back, lineBreaking));
  EXPECT_EQ(back, all);
}

TEST(Percent, ReadersRefuseWhatTheirWriterNeverWrites) {
  const struct {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"%41%3d%3D", true, "A=="},  // either case of hex digit
      {"a b", false, ""},          // a raw byte the writer escapes
      {"a=b", false, ""},
      {"a\x7f", false, ""},
      {"%", false, ""},            // cut off
      {"%4", false, ""},
      {"ab%4", false, ""},
      {"%G1", false, ""},          // not hex
      {"%1g", false, ""},
      {"\xc3\xa9", true, "\xc3\xa9"},  // bytes over 0x7f stay raw
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    EXPECT_EQ(engine::percentDecode(c.in, out, lineBreaking), c.ok);
    if (c.ok) EXPECT_EQ(out, c.out);
  }
}

TEST(Percent, HexDigitsOfBothCasesAndNothingElse) {
  for (int c = 0; c < 256; ++c) {
    const int want = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    EXPECT_EQ(engine::hexDigit(char(c)), want) << c;
  }
}

}  // namespace
