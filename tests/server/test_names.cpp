// Names as the boards show them.
#include <gtest/gtest.h>

#include "names.h"

using scores::cleanName;

TEST(Names, CleanedAsPlayersExpect) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"Driver 4821", "Driver 4821"},
      {"  lots   of\tspace  ", "lots ofspace"},                       // a tab is a control character
      {"bell\x07" "and\x1b" "[31mred", "belland[31mred"},                    // C0 controls and escapes
      {"\xc2\x85next\xc2\x9f", "next"},                               // C1 controls
      {"evil\xe2\x80\xae" "txt.exe", "eviltxt.exe"},                     // right-to-left override
      {"\xe2\x81\xa6iso\xe2\x81\xa9late", "isolate"},                 // isolates
      {"zero\xe2\x80\x8bwidth\xef\xbb\xbf", "zerowidth"},             // zero-width space, BOM
      {"J\xc3\xbcrgen \xf0\x9f\x9a\x97", "J\xc3\xbcrgen \xf0\x9f\x9a\x97"},  // letters and emoji kept
      {"bad\xff\xfe utf8\xc0\xaf", "bad utf8"},                       // stray and overlong bytes dropped
      {"\xed\xa0\x80surrogate", "surrogate"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},         // 20 characters at most
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},  // counted in characters
      {"nineteen characters x", "nineteen characters"},               // no trailing space after the cut
      {"\xe2\x80\xae\xe2\x80\x8b \x01", ""},
      // Characters that draw nothing, alone or around a name
      {"\xe3\x85\xa4", ""},                                           // Hangul filler
      {"\xe1\x85\x9f\xe1\x85\xa0Kim", "Kim"},                         // Hangul choseong and jungseong fillers
      {"\xef\xbe\xa0x", "x"},                                         // halfwidth Hangul filler
      {"\xe2\xa0\x80\xe2\xa0\x80", ""},                               // blank Braille pattern
      {"\xe2\xa0\x81ok", "\xe2\xa0\x81ok"},                            // a Braille dot is seen
      {"\xe1\x9e\xb4\xe1\x9e\xb5", ""},                               // Khmer inherent vowels
      {"\xef\xb8\x8f\xe1\xa0\x8b", ""},                               // variation selectors with nothing to vary
      {"\xe2\x9d\xa4\xef\xb8\x8f\xef\xb8\x8f\xef\xb8\x8e", "\xe2\x9d\xa4\xef\xb8\x8f"},  // one kept after its character
      {"a \xef\xb8\x8f b", "a b"},                                    // ... not after a space
      {"\xcd\x8f\xcc\x81", ""},                                       // grapheme joiner, a mark on nothing
      {"e\xcc\x81\xcc\x82\xcd\x8f\xcc\x83\xcc\x84\xcc\x85", "e\xcc\x81\xcc\x82"},  // a stack cut at two marks
      {"\xe1\xa0\x8d\xe1\xa0\x8f\xf3\xa0\x84\x80", ""},               // Mongolian selectors, a supplementary selector
  };
  for (const auto& c : cases) EXPECT_EQ(cleanName(c.typed), c.shown) << "typed: " << c.typed;
}
