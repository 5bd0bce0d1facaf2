// The web host's text lines against the desktop's: for the game's two fonts at the sizes labels
// use, a line from stb_truetype has the height SDL_ttf gives it, about its width, and about as
// much ink; and UTF-8 is read as the desktop reads it, broken bytes included.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_renderer.h"

namespace {

const std::string kResources = KOBI_TEST_RESOURCES;

class TextAgainstDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }
};

// Total alpha of a surface in ARGB8888 (what TTF_RenderUTF8_Blended makes).
double inkOf(SDL_Surface* s) {
  double sum = 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) sum += double(row[x] >> 24);
  }
  SDL_UnlockSurface(s);
  return sum;
}

double inkOf(const web::TextImage& image) {
  double sum = 0;
  for (size_t i = 3; i < image.rgba.size(); i += 4) sum += image.rgba[i];
  return sum;
}

TEST_F(TextAgainstDesktop, LinesHaveTheDesktopsHeightAboutItsWidthAndItsInk) {
  web::TextRenderer renderer(kResources);
  for (const char* font : {"SketchBlock.ttf", "TheThreeStoogesFont-1.ttf"}) {
    for (int px : {12, 23, 40, 77, 130}) {
      TTF_Font* f = TTF_OpenFont((kResources + "/" + font).c_str(), px);
      ASSERT_TRUE(f) << font << ": " << TTF_GetError();
      for (const char* text : {"500", "Distance: 66 m", "Coins: 507", "AVAJ", "x 2"}) {
        SCOPED_TRACE(std::string(font) + " " + std::to_string(px) + " \"" + text + "\"");
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text, SDL_Color{255, 255, 255, 255});
        ASSERT_TRUE(s);
        web::TextImage image;
        ASSERT_TRUE(renderer.render(font, px, text, image));
        EXPECT_EQ(image.height, s->h);
        // Hinting moves glyphs by a pixel here and there; a wrong scale would be off by far more.
        EXPECT_LE(std::abs(image.width - s->w), 2 + s->w / 50);
        const double desktopInk = inkOf(s), webInk = inkOf(image);
        EXPECT_NEAR(webInk / desktopInk, 1.0, 0.12);
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
          ASSERT_EQ(image.rgba[i] & image.rgba[i + 1] & image.rgba[i + 2], 255)
              << "text is white; labels tint it";
        SDL_FreeSurface(s);
      }
      web::TextImage empty;
      ASSERT_TRUE(renderer.render(font, px, "", empty));
      EXPECT_EQ(empty.width, 0);
      EXPECT_EQ(empty.height, TTF_FontLineSkip(f)) << font << " " << px;
      TTF_CloseFont(f);
    }
  }
}

TEST(TextRenderer, AMissingFontRendersNothing) {
  web::TextRenderer renderer(kResources);
  web::TextImage image;
  EXPECT_FALSE(renderer.render("NoSuchFont.ttf", 20, "500", image));
  EXPECT_FALSE(renderer.render("NoSuchFont.ttf", 20, "500", image)) << "and still nothing the second time";
}

TEST(Utf8, CodePointsAndBrokenBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> points;
  };
  const std::vector<Case> cases = {
      {"ascii", "Km 5", {'K', 'm', ' ', '5'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"cut off at the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
      {"stray continuation", "\x80z", {0xFFFD, 'z'}},
      {"lead without continuation", "\xC3(", {0xFFFD, '('}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(web::decodeUtf8(c.bytes), c.points) << c.name;
}

}  // namespace
