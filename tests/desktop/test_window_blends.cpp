// The window's own renderer (GL where the display has it, as on a player's desktop) draws the
// game's particle blends with the plain modes: a glow whose clear texels are white stays a glow
// and does not turn into a solid square. Runs under Xvfb (the window_renderer_blends test);
// on SDL's dummy driver, or where the display gives only the software renderer, it is skipped.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/scene/sprite.h"
#include "sdl_graphics.h"

namespace {

using F = engine::BlendFactor;

TEST(WindowRenderer, ClearTexelsStayClearUnderTheParticleBlends) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) GTEST_SKIP() << "no display (dummy video driver)";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
  constexpr int kSize = 64;
  SDL_Window* window = SDL_CreateWindow("blends", 0, 0, kSize, kSize, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();

  char tmpl[] = "/tmp/kobi-blends-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // A 16x16 glow as the generator makes them: white everywhere, opaque only in its middle.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
  SDL_Rect middle{6, 6, 4, 4};
  SDL_FillRect(s, &middle, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir + "/glow.png").c_str()), 0);
  SDL_FreeSurface(s);

  {
    std::unique_ptr<desktop::SdlGraphics> g(desktop::SdlGraphics::createForWindow(window, false, dir));
    ASSERT_TRUE(g);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(window), &info);
    if (std::strcmp(info.name, "software") == 0) {
      g.reset();
      SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      GTEST_SKIP() << "the display has only the software renderer";
    }
    engine::Ptr<engine::Texture> glow = g->loadTexture("glow.png");
    ASSERT_TRUE(glow);
    const engine::BlendFunc blends[] = {{F::One, F::OneMinusSrcAlpha}, {F::OneMinusSrcAlpha, F::OneMinusSrcAlpha},
                                        {F::One, F::One}, {F::DstAlpha, F::OneMinusSrcAlpha}};
    const std::string shot = dir + "/shot.png";
    for (const engine::BlendFunc& blend : blends) {
      SCOPED_TRACE(std::string(info.name) + " renderer, factors " + std::to_string(int(blend.src)) + ", " +
                   std::to_string(int(blend.dst)));
      // The glow drawn over the whole frame, on black.
      g->beginFrame(engine::Size(kSize, kSize));
      engine::Ptr<engine::Node> n = engine::Node::create();
      n->setContentSize(glow->size());
      n->setScale(kSize / 16.0f);
      engine::drawQuad(*g, n->nodeToWorldTransform(), glow.get(), glow->size(), engine::Color3B::white(), 1.0f,
                       false, false, blend);
      ASSERT_TRUE(g->saveScreenshot(shot));  // written as the frame ends
      g->endFrame();
      SDL_Surface* raw = IMG_Load(shot.c_str());
      ASSERT_NE(raw, nullptr);
      SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
      auto at = [&](int x, int y) {
        Uint8 r, gr, b, a;
        SDL_GetRGBA(static_cast<Uint32*>(px->pixels)[y * (px->pitch / 4) + x], px->format, &r, &gr, &b, &a);
        return int(r) + gr + b;
      };
      EXPECT_EQ(at(4, 4), 0) << "a clear texel was drawn";
      EXPECT_EQ(at(kSize - 5, kSize - 5), 0) << "a clear texel was drawn";
      EXPECT_GT(at(kSize / 2, kSize / 2), 600) << "the glow's middle is missing";
      SDL_FreeSurface(px);
    }
    std::remove(shot.c_str());
  }
  std::remove((dir + "/glow.png").c_str());
  rmdir(dir.c_str());
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
