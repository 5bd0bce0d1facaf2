// Labels, sprites, buttons' pictures and the texture cache.
#include <algorithm>
#include <cmath>

#include "engine/render/texture_cache.h"
#include "engine/scene/label.h"
#include "test_engine_fixture.h"

namespace enginetest {
namespace {

using LabelSpriteTest = EngineTest;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Counts matches by searching again one character after each hit, so overlapping ones count too:
// "aa" occurs twice in "aaa". The tests for missing files pass the file's name as the part, so a
// result of 1 means it was reported once, not once per request.
int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(LabelSpriteTest, LabelSizeFollowsItsText) {
  Ptr<Label> l = Label::create("Coins: 5", "font.ttf", 50);
  EXPECT_EQ(l->getContentSize(), Size(200, 50));  // 8 characters at 25 pixels each
  EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
  l->setString("Coins: 12345");
  EXPECT_EQ(l->getString(), "Coins: 12345");
  // 12 characters at 25 pixels each, so the size is measured afresh when the text changes.
  EXPECT_EQ(l->getContentSize(), Size(300, 50));
  l->setString("");
  // Empty text loses its width but keeps the line height of 50.
  EXPECT_EQ(l->getContentSize(), Size(0, 50));
  EXPECT_EQ(l->getFontFile(), "font.ttf");
  EXPECT_FLOAT_EQ(l->getFontSize(), 50);
}

TEST_F(LabelSpriteTest, MissingFontGivesSizeZeroAndOneLine) {
  // Reported once per run of the program: a fresh name each time this test runs.
  static int round = 0;
  const std::string font = "nowhere_" + std::to_string(++round) + ".ttf";
  CaptureStderr();
  Ptr<Label> a = Label::create("x", font, 30);
  Ptr<Label> b = Label::create("y", font, 30);
  // A third use of the missing font: a change of text must not report it again, so the count below
  // stays 1.
  b->setString("yy");
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(a->getContentSize(), Size(0, 0));
  EXPECT_EQ(b->getContentSize(), Size(0, 0));
  EXPECT_EQ(countOf(err, font), 1);
  EXPECT_EQ(b->getString(), "yy");  // the text is kept for tools
}

TEST_F(LabelSpriteTest, LabelDrawsItsTextureTinted) {
  Ptr<Layer> screen = runScreen();
  Ptr<Label> l = Label::create("ab", "font.ttf", 20);
  l->setColor(Color3B::red());
  l->setPosition(100, 100);
  screen->addChild(l);
  director()->drawScene();
  ASSERT_EQ(graphics.draws.size(), 1u);
  // The tint travels in the vertex colours, so red leaves 255 in the red channel and 0 in the
  // green.
  EXPECT_EQ(graphics.draws[0].vertices[0].color.r, 255);
  EXPECT_EQ(graphics.draws[0].vertices[0].color.g, 0);
  EXPECT_NEAR(graphics.draws[0].vertices[0].pos.x, 90, 1e-3);  // 20 wide, centred on 100
}

TEST_F(LabelSpriteTest, AnOutlinedLabelDrawsCopiesInTheOutlineColourAroundItsText) {
  Ptr<Layer> screen = runScreen();
  Ptr<Label> l = Label::create("ab", "font.ttf", 20);
  l->setPosition(100, 100);
  l->setOutline(Color3B(10, 20, 30), 3);
  screen->addChild(l);
  director()->drawScene();
  // At least two copies and the text. Stopping here otherwise also keeps the back() below from
  // running on an empty list.
  ASSERT_GT(graphics.draws.size(), 2u);
  // The copies first, in the outline's colour, each shifted by the width; the text last, on top.
  float left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;
  // The bound i + 1 leaves out the last draw, which is the text and is checked separately below.
  for (size_t i = 0; i + 1 < graphics.draws.size(); ++i) {
    const auto& v = graphics.draws[i].vertices;
    EXPECT_EQ(v[0].color.r, 10);
    EXPECT_EQ(v[0].color.b, 30);
    // The text is 20 by 20 centred on (100, 100), so its own bottom left corner is (90, 90). Each
    // copy's corner must lie 3 away from that, in whatever direction it was shifted.
    EXPECT_NEAR(std::hypot(v[0].pos.x - 90, v[0].pos.y - 90), 3, 1e-3);
    left = std::min(left, v[0].pos.x), right = std::max(right, v[0].pos.x);
    low = std::min(low, v[0].pos.y), high = std::max(high, v[0].pos.y);
  }
  // The distance check alone would pass with every copy on one side. The extremes 90 - 3 and 90 +
  // 3 on both axes prove that the outline reaches left, right, down and up.
  EXPECT_NEAR(left, 87, 1e-3);  // all the way round
  EXPECT_NEAR(right, 93, 1e-3);
  EXPECT_NEAR(low, 87, 1e-3);
  EXPECT_NEAR(high, 93, 1e-3);
  const auto& text = graphics.draws.back().vertices;
  EXPECT_EQ(text[0].color.r, 255);
  EXPECT_EQ(text[0].pos, Vec2(90, 90));
  l->setOutline(Color3B(10, 20, 30), 0);  // none: the text alone
  director()->drawScene();
  // The recorder empties its list at the start of each frame, so this counts the second frame
  // alone.
  EXPECT_EQ(graphics.draws.size(), 1u);
}

TEST_F(LabelSpriteTest, WhereNoFrameIsShownTextIsMeasuredToTheSameSizeAndRenderedOnlyWhenDrawn) {
  Ptr<Layer> screen = runScreen();
  const char* texts[] = {"Distance: 120 m", "", "x 3", "+50% Life"};
  for (const char* text : texts) {
    // Undoes the setting left by the previous round, so that the reference label is always made as
    // in a shown run.
    graphics.setShowsFrames(true);
    Ptr<Label> shaped = Label::create("first", "font.ttf", 37);
    shaped->setString(text);
    graphics.setShowsFrames(false);
    // Taken after the shown label is finished, so any later rise comes from the measured one or
    // from drawing.
    const int rendered = graphics.textsRendered();
    Ptr<Label> measured = Label::create("first", "font.ttf", 37);
    measured->setString(text);
    EXPECT_EQ(measured->getContentSize(), shaped->getContentSize()) << "\"" << text << "\"";
    EXPECT_EQ(graphics.textsRendered(), rendered) << "\"" << text << "\"";

    // A screenshot draws it: the picture is made then, once, and drawn where a shown one is.
    for (Label* l : {shaped.get(), measured.get()}) {
      l->setPosition(300, 200);
      screen->addChild(l);
    }
    director()->drawScene();
    director()->drawScene();
    // Two frames but one more render: the first frame makes the measured label's picture and the
    // second reuses it. The shown label already had its own.
    EXPECT_EQ(graphics.textsRendered(), rendered + 1) << "\"" << text << "\"";
    if (graphics.draws.size() == 2) {
      // Both labels stand at the same place with the same text, so the six corners of their two
      // triangles must match exactly.
      for (size_t i = 0; i < 6; ++i) EXPECT_EQ(graphics.draws[0].vertices[i].pos, graphics.draws[1].vertices[i].pos);
    } else {
      EXPECT_TRUE(graphics.draws.empty()) << "\"" << text << "\"";  // empty text draws nothing
    }
    // Both leave the screen so that the next text's frame holds only its own two labels.
    shaped->removeFromParent();
    measured->removeFromParent();
  }
}

TEST_F(LabelSpriteTest, MissingFontIsStillToldWhereNoFrameIsShown) {
  static int round = 0;
  // The prefix differs from the other missing font test's, because a name already reported in this
  // run would print nothing here.
  const std::string font = "not_shown_" + std::to_string(++round) + ".ttf";
  graphics.setShowsFrames(false);
  CaptureStderr();
  Ptr<Label> l = Label::create("x", font, 30);
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(l->getContentSize(), Size(0, 0));
  EXPECT_EQ(countOf(err, font), 1);
}

TEST_F(LabelSpriteTest, CacheLoadsEachPictureOnceAndReportsMissingOnesOnce) {
  TextureCache& cache = director()->textures();
  Ptr<Texture> first = cache.get("a.png");
  Ptr<Texture> again = cache.get("a.png");
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(graphics.texturesLoaded(), 1);
  EXPECT_TRUE(cache.preload("b.png"));
  EXPECT_EQ(graphics.texturesLoaded(), 2);

  // Three requests for the same missing picture follow, through preload, get and a sprite, and
  // together they may print its name once.
  CaptureStderr();
  EXPECT_FALSE(cache.preload("missing_cache_test.png"));
  EXPECT_EQ(cache.get("missing_cache_test.png"), nullptr);
  Ptr<Sprite> s = Sprite::create("missing_cache_test.png");
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(countOf(err, "missing_cache_test.png"), 1);
  ASSERT_TRUE(s);  // never null: an empty sprite of size 0
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
  EXPECT_EQ(s->getPictureName(), "");
}

// A hint reaches the backend only for a picture that is neither loaded nor known missing.
TEST_F(LabelSpriteTest, PrefetchAsksTheBackendOnlyForPicturesNotYetLoaded) {
  TextureCache& cache = director()->textures();
  cache.get("a.png");
  // Makes the cache learn that this picture is missing; the capture only keeps the expected
  // message out of the test output.
  CaptureStderr();
  cache.get("missing_prefetch_test.png");
  GetCapturedStderr();
  // Of the four names, one is loaded, one is known missing and one is empty, which leaves b.png
  // alone to reach the backend.
  for (const char* name : {"a.png", "missing_prefetch_test.png", "", "b.png"}) cache.prefetch(name);
  EXPECT_EQ(graphics.prefetched, std::vector<std::string>{"b.png"});
  EXPECT_EQ(graphics.texturesLoaded(), 1);  // a hint loads nothing itself
}

TEST_F(LabelSpriteTest, ClearedCacheKeepsShownPicturesAlive) {
  Ptr<Sprite> s = Sprite::create("a.png");
  // The cache gives up its references, but the sprite still holds its own, so the texture must
  // outlive the clear.
  director()->textures().clear();
  ASSERT_NE(s->getTexture(), nullptr);
  EXPECT_EQ(s->getTexture()->name(), "a.png");
  // The sprite itself is not needed: creating it makes the cache look the picture up again, the
  // second load.
  Sprite::create("a.png");
  EXPECT_EQ(graphics.texturesLoaded(), 2);  // loaded again after the clear
}

TEST_F(LabelSpriteTest, SpriteQuadColourAndFlips) {
  struct Case {
    bool flipX, flipY;
    Vec2 uvBottomLeft;
  };
  // Texture v grows downwards, so an unflipped bottom left corner reads (0, 1). Flipping in x
  // swaps u between 0 and 1, flipping in y swaps v, and the two act independently.
  const Case cases[] = {{false, false, {0, 1}}, {true, false, {1, 1}}, {false, true, {0, 0}}, {true, true, {1, 0}}};
  for (const auto& c : cases) {
    // A new scene for each case, so the sprite of the case before is not drawn along with this
    // one.
    Ptr<Layer> screen = runScreen();
    Ptr<Sprite> s = Sprite::create("a.png");  // 100 x 50
    // Half the picture's size, which puts the centred sprite's bottom left corner exactly on (0,
    // 0).
    s->setPosition(50, 25);
    s->setColor({10, 20, 30});
    s->setOpacity(102);
    s->setFlippedX(c.flipX);
    s->setFlippedY(c.flipY);
    screen->addChild(s);
    director()->drawScene();
    ASSERT_EQ(graphics.draws.size(), 1u);
    const auto& v = graphics.draws[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(graphics.draws[0].texture, s->getTexture());
    EXPECT_EQ(v[0].pos, Vec2(0, 0));     // bottom left
    EXPECT_EQ(v[2].pos, Vec2(100, 50));  // top right
    EXPECT_EQ(v[0].uv, c.uvBottomLeft) << c.flipX << c.flipY;
    // The colour arrives unchanged beside an alpha of 102: opacity is not multiplied into it.
    EXPECT_EQ(v[0].color.r, 10);
    EXPECT_EQ(v[0].color.g, 20);
    EXPECT_EQ(v[0].color.b, 30);
    EXPECT_EQ(v[0].color.a, 102);
  }
}

TEST_F(LabelSpriteTest, SetTextureTakesThePicturesSize) {
  Ptr<Sprite> s = Sprite::create("a.png");
  s->setTexture("b.png");
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  EXPECT_EQ(s->getPictureName(), "b.png");
}

TEST_F(LabelSpriteTest, ButtonDrawsItsSelectedPictureWhileHeldWithItsTint) {
  Ptr<Layer> screen = runScreen();
  Ptr<MenuItemImage> b = MenuItemImage::create("a.png", "b.png", nullptr);
  b->setColor(Color3B::green());
  Ptr<Menu> m = Menu::create({b});
  screen->addChild(m);
  EXPECT_EQ(b->getContentSize(), Size(100, 50));
  director()->drawScene();
  ASSERT_EQ(graphics.draws.size(), 1u);
  EXPECT_EQ(graphics.draws[0].texture->name(), "a.png");
  // The green tint removes red from the normal picture.
  EXPECT_EQ(graphics.draws[0].vertices[0].color.r, 0);
  // Puts the button in its held state directly, without sending a touch through the menu.
  b->selected();
  director()->drawScene();
  EXPECT_EQ(graphics.draws[0].texture->name(), "b.png");
  EXPECT_EQ(b->getPictureName(), "b.png");
}

TEST_F(LabelSpriteTest, ColorLayerDrawsAFlatQuad) {
  Ptr<Layer> screen = runScreen();
  screen->addChild(ColorLayerNode::create(Color4B(1, 2, 3, 200), Size(300, 100)));
  director()->drawScene();
  ASSERT_EQ(graphics.draws.size(), 1u);
  // A flat colour needs no picture, so the backend is handed a null texture.
  EXPECT_EQ(graphics.draws[0].texture, nullptr);
  // The far corner equals the full size, so the layer spreads from its position at the origin
  // rather than being centred on it, which would give (150, 50).
  EXPECT_EQ(graphics.draws[0].vertices[2].pos, Vec2(300, 100));
  EXPECT_EQ(graphics.draws[0].vertices[0].color.a, 200);
}

}  // namespace
}  // namespace enginetest
