// The SDL drawing backend offscreen: y-up screen positions, clockwise rotation, flips, huge
// backdrops, text sizes and screenshots, checked on the pixels of the written PNG.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "engine/scene/sprite.h"
#include "sdl_graphics.h"
#include "sdl_quads.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

class GraphicsTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;
  void SetUp() override {
    char tmpl[] = "/tmp/kobi-graphics-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // A 16x8 picture: left half red, right half blue.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 8, 8}, right{8, 0, 8, 8};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir_ + "/halves.png").c_str()), 0);
    SDL_FreeSurface(s);
    g_.reset(desktop::SdlGraphics::createOffscreen(kSize, kSize, dir_));
    ASSERT_TRUE(g_);
    tex_ = g_->loadTexture("halves.png");
    ASSERT_TRUE(tex_);
  }
  void TearDown() override {
    tex_ = nullptr;
    g_.reset();
    for (const char* f : {"/halves.png", "/shot.png"}) std::remove((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  // Draws the picture centred at (x, y) (origin bottom left) with a rotation and scale.
  void drawPicture(float x, float y, float rotation, float sx = 1, float sy = 1, bool flipX = false) {
    engine::Ptr<engine::Node> n = engine::Node::create();
    n->setContentSize(tex_->size());
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(x, y);
    n->setRotation(rotation);
    n->setScale(sx, sy);
    engine::drawQuad(*g_, n->nodeToWorldTransform(), tex_.get(), tex_->size(), engine::Color3B::white(), 1.0f,
                     flipX, false, engine::BlendFunc{engine::BlendFactor::SrcAlpha, engine::BlendFactor::OneMinusSrcAlpha});
  }
  // Pixel of the written screenshot at screen position (x, y), origin bottom left.
  Rgb pixel(int x, int y) {
    const std::string path = dir_ + "/shot.png";
    EXPECT_TRUE(g_->saveScreenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    EXPECT_NE(raw, nullptr);
    if (!raw) return {-1, -1, -1};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    Uint32 v = static_cast<Uint32*>(s->pixels)[(kSize - 1 - y) * (s->pitch / 4) + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    SDL_FreeSurface(s);
    return {r, g, b};
  }
  std::unique_ptr<desktop::SdlGraphics> g_;
  engine::Ptr<engine::Texture> tex_;
  std::string dir_;
};

TEST_F(GraphicsTest, PicturesLandWithTheOriginBottomLeftAndTurnClockwise) {
  struct Case {
    float rotation, sx, sy;
    bool flipX;
    int x, y;       // probe
    Rgb expected;
  };
  // The picture is centred at (32, 16): 16 wide, 8 high, red on its left.
  const Case cases[] = {
      {0, 1, 1, false, 27, 16, kRed},    {0, 1, 1, false, 37, 16, kBlue},  {0, 1, 1, false, 32, 40, kBlack},
      {0, 1, 1, true, 27, 16, kBlue},    {0, 1, 1, true, 37, 16, kRed},    // flipped: blue on the left
      {90, 1, 1, false, 32, 21, kRed},   {90, 1, 1, false, 32, 11, kBlue}, // clockwise: the left end goes up
      {-90, 1, 1, false, 32, 11, kRed},  {-90, 1, 1, false, 32, 21, kBlue},
      {0, -1, 1, false, 37, 16, kRed},   // a negative scale mirrors like a flip
      {0, 2, 1, false, 20, 16, kRed},    {0, 2, 1, false, 44, 16, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " scale " << c.sx << " flip " << c.flipX
                                    << " at " << c.x << "," << c.y);
    g_->beginFrame(engine::Size(kSize, kSize));
    drawPicture(32, 16, c.rotation, c.sx, c.sy, c.flipX);
    g_->endFrame();
    EXPECT_EQ(pixel(c.x, c.y), c.expected);
  }
}

TEST_F(GraphicsTest, HugeBackdropsAndTintedColourFill) {
  // A small picture scaled to cover everything: centred left of the frame only its blue half
  // shows, right of it only its red half.
  for (float centre : {-16.0f, 80.0f}) {
    g_->beginFrame(engine::Size(kSize, kSize));
    drawPicture(centre, 32, 0, 10000, 10000);
    g_->endFrame();
    const Rgb expected = centre < 0 ? kBlue : kRed;
    EXPECT_EQ(pixel(1, 1), expected);
    EXPECT_EQ(pixel(62, 62), expected);
    EXPECT_EQ(pixel(32, 40), expected);
  }
  // Flat colour at half opacity over black.
  g_->beginFrame(engine::Size(kSize, kSize));
  engine::Ptr<engine::Node> n = engine::Node::create();
  engine::drawQuad(*g_, n->nodeToWorldTransform(), nullptr, engine::Size(10, 10), engine::Color3B(0, 255, 0), 0.5f,
                   false, false, engine::BlendFunc{engine::BlendFactor::SrcAlpha, engine::BlendFactor::OneMinusSrcAlpha});
  g_->endFrame();
  Rgb half = pixel(5, 5);
  EXPECT_EQ(half.r, 0);
  EXPECT_NEAR(half.g, 128, 2);
  EXPECT_EQ(pixel(20, 20), kBlack);
}

TEST_F(GraphicsTest, SwitchedOffDrawingLeavesTheLastFrameAndNoScreenshotBeforeAnyFrame) {
  EXPECT_FALSE(g_->saveScreenshot(dir_ + "/shot.png"));  // nothing drawn yet
  g_->beginFrame(engine::Size(kSize, kSize));
  drawPicture(32, 16, 0);
  g_->endFrame();
  g_->setDrawingEnabled(false);
  g_->beginFrame(engine::Size(kSize, kSize));  // skipped: the frame is not cleared
  g_->endFrame();
  EXPECT_EQ(pixel(27, 16), kRed);
  EXPECT_EQ(g_->framesDrawn(), 1);
}

TEST_F(GraphicsTest, MissingPicturesAndFontsAreNull) {
  EXPECT_FALSE(g_->loadTexture("nowhere.png"));
  EXPECT_FALSE(g_->renderText("nowhere.ttf", 20, "hi"));
}

#ifndef KOBI_TEST_RESOURCES
#define KOBI_TEST_RESOURCES "Resources"
#endif

// Where no frame is shown labels are measured instead of rendered: the measure must be the
// rendered picture's size to the pixel, in both of the game's fonts, at its sizes, for its texts.
TEST(TextMeasure, MeasuredTextIsTheSizeOfTheRenderedPicture) {
  std::unique_ptr<desktop::SdlGraphics> g(desktop::SdlGraphics::createOffscreen(64, 64, KOBI_TEST_RESOURCES));
  ASSERT_TRUE(g);
  const char* fonts[] = {"SketchBlock.ttf", "TheThreeStoogesFont-1.ttf"};
  const float sizes[] = {25.3f, 50, 100, 150};
  const char* texts[] = {"", "Distance: 1234 m", "Coins : 99", " x 3", "+50% Life", "0.99 \xe2\x82\xac", "Wj"};
  for (const char* font : fonts)
    for (float size : sizes)
      for (const char* text : texts) {
        engine::Size measured(-1, -1);
        ASSERT_TRUE(g->measureText(font, size, text, measured)) << font;
        const engine::Ptr<engine::Texture> rendered = g->renderText(font, size, text);
        ASSERT_TRUE(rendered);
        EXPECT_EQ(measured, rendered->size()) << font << " " << size << " \"" << text << "\"";
      }
  engine::Size none;
  EXPECT_FALSE(g->measureText("nowhere.ttf", 20, "hi", none));
}

// Every blend is drawn with one of SDL's plain modes, on every renderer: a composed mode on the
// GL renderer drew the run's particles (clear texels of a white glow) as solid white squares.
TEST(BlendModes, EveryBlendIsDrawnWithAPlainMode) {
  using F = engine::BlendFactor;
  struct Case {
    F src, dst;
    SDL_BlendMode drawn;
  };
  const Case cases[] = {
      {F::SrcAlpha, F::OneMinusSrcAlpha, SDL_BLENDMODE_BLEND}, {F::SrcAlpha, F::One, SDL_BLENDMODE_ADD},
      {F::One, F::Zero, SDL_BLENDMODE_NONE},                   {F::One, F::One, SDL_BLENDMODE_ADD},
      {F::One, F::OneMinusSrcAlpha, SDL_BLENDMODE_BLEND},      {F::OneMinusSrcAlpha, F::OneMinusSrcAlpha, SDL_BLENDMODE_BLEND},
      {F::DstAlpha, F::OneMinusSrcAlpha, SDL_BLENDMODE_BLEND}, {F::OneMinusDstAlpha, F::One, SDL_BLENDMODE_ADD},
  };
  for (const Case& c : cases)
    EXPECT_EQ(desktop::drawnMode(engine::BlendFunc{c.src, c.dst}), c.drawn)
        << "factors " << int(c.src) << ", " << int(c.dst);
}

}  // namespace
