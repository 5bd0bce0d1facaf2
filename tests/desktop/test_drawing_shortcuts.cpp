// The SDL backend's shortcuts draw the picture its plain reference path draws: the main page,
// the shop, a busy moment of a seeded run with a red flash, the pause panel and the save-me
// prompt, each drawn both ways from the same game state with the real generated pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "engine/engine.h"
#include "sdl_graphics.h"

#ifndef KOBI_TEST_RESOURCES
#define KOBI_TEST_RESOURCES "Resources"
#endif

namespace {

using engine::Director;

constexpr int kWidth = 1024, kHeight = 768;

struct Difference {
  double mean = 0;      // mean absolute difference per channel, 0..255
  double farShare = 0;  // share of pixels with a channel more than 24 apart
  int max = 0;
};

class DrawingShortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    char tmpl[] = "/tmp/kobi-shortcuts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Director::reset();
    engine::setFixedSeed(4242u);
    settings_ = std::make_unique<engine::SettingsStore>(dir_ + "/settings.txt");
    AppDelegate::seed_first_launch(*settings_);
    graphics_.reset(desktop::SdlGraphics::createOffscreen(kWidth, kHeight, KOBI_TEST_RESOURCES));
    ASSERT_TRUE(graphics_);
    graphics_->setDrawingEnabled(false);
    engine::Services s;
    s.graphics = graphics_.get();
    s.audio = &audio_;
    s.settings = settings_.get();
    s.bridge = &bridge_;
    Director::get()->setServices(s);
    Director::get()->setWinSize(engine::Size(kWidth, kHeight));
  }
  void TearDown() override {
    Director::reset();
    graphics_.reset();
    settings_.reset();
    engine::setFixedSeed(std::nullopt);
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ec);
    IMG_Quit();
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
  }

  static void step(double seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) Director::get()->mainLoop(1.0f / 60.0f);
  }

  // The first visible button with `tag` under `root`, outside `skip`.
  static const engine::MenuItem* button(const engine::Node* root, int tag, const engine::Node* skip = nullptr) {
    if (!root || root == skip || !root->isVisible()) return nullptr;
    if (auto* b = dynamic_cast<const engine::MenuItem*>(root); b && b->getTag() == tag) return b;
    for (const auto& c : root->getChildren())
      if (const engine::MenuItem* b = button(c.get(), tag, skip)) return b;
    return nullptr;
  }

  static void press(const engine::Node* b) {
    ASSERT_TRUE(b);
    const engine::Vec2 at = b->getWorldPosition();
    Director::get()->touchBegan(at);
    Director::get()->touchEnded(at);
  }

  // The current frame drawn by the reference path and by the shortcuts, compared pixel by pixel.
  Difference drawBothWays(const std::string& name) {
    const std::string ref = dir_ + "/" + name + "_reference.png", fast = dir_ + "/" + name + "_fast.png";
    graphics_->setDrawingEnabled(true);
    graphics_->setReference(true);
    Director::get()->drawScene();
    EXPECT_TRUE(graphics_->saveScreenshot(ref));
    graphics_->setReference(false);
    Director::get()->drawScene();
    EXPECT_TRUE(graphics_->saveScreenshot(fast));
    graphics_->setDrawingEnabled(false);
    Difference d = compare(ref, fast);
    if (const char* keep = std::getenv("KOBI_SHOTS")) {
      std::filesystem::copy_file(ref, std::string(keep) + "/" + name + "_reference.png",
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::copy_file(fast, std::string(keep) + "/" + name + "_fast.png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::printf("%-8s mean %.4f, %.4f%% of pixels far apart, largest %d\n", name.c_str(), d.mean,
                100 * d.farShare, d.max);
    return d;
  }

  static Difference compare(const std::string& a, const std::string& b) {
    Difference d;
    SDL_Surface* ra = IMG_Load(a.c_str());
    SDL_Surface* rb = IMG_Load(b.c_str());
    EXPECT_TRUE(ra && rb);
    if (!ra || !rb) return {255, 1, 255};
    SDL_Surface* sa = SDL_ConvertSurfaceFormat(ra, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* sb = SDL_ConvertSurfaceFormat(rb, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(ra);
    SDL_FreeSurface(rb);
    EXPECT_EQ(sa->w, sb->w);
    EXPECT_EQ(sa->h, sb->h);
    double sum = 0;
    long far = 0;
    for (int y = 0; y < sa->h && y < sb->h; ++y) {
      const auto* pa = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(sa->pixels) + y * sa->pitch);
      const auto* pb = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(sb->pixels) + y * sb->pitch);
      for (int x = 0; x < sa->w && x < sb->w; ++x) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
          const int diff = std::abs(int((pa[x] >> shift) & 255) - int((pb[x] >> shift) & 255));
          sum += diff;
          worst = std::max(worst, diff);
        }
        d.max = std::max(d.max, worst);
        if (worst > 24) ++far;
      }
    }
    const double pixels = double(sa->w) * double(sa->h);
    d.mean = sum / (3 * pixels);
    d.farShare = double(far) / pixels;
    SDL_FreeSurface(sa);
    SDL_FreeSurface(sb);
    return d;
  }

  // Scaling filters may place an edge one pixel over; the picture must be the same otherwise.
  static void expectSamePicture(const Difference& d) {
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LT(d.farShare, 0.002);
  }

  std::string dir_;
  std::unique_ptr<engine::SettingsStore> settings_;
  std::unique_ptr<desktop::SdlGraphics> graphics_;
  engine::RecordingAudio audio_;
  engine::Bridge bridge_;
};

TEST_F(DrawingShortcuts, MainPageShopRunPauseAndSaveMeLookTheSame) {
  Director::get()->runWithScene(MainPage::scene());
  step(2);
  expectSamePicture(drawBothWays("main"));

  settings_->setInt("car", 4);  // the strongest car lives through the busy stretch
  Director::get()->runWithScene(GameScene::scene());
  engine::Ptr<GameScene> game(dynamic_cast<GameScene*>(Director::get()->getRunningScreen()));
  ASSERT_TRUE(game);
  auto stillRunning = [&] { return Director::get()->getRunningScreen() == game.get(); };
  step(1.5);
  ASSERT_EQ(game->view().panel, run::Panel::Shop);
  expectSamePicture(drawBothWays("shop"));

  // Closing the shop starts the run; a finger held on the sky keeps the gun firing.
  const engine::Node* shop = game->view().shop;  // kept by the screen while it runs
  press(button(shop, 6));
  step(0.1);
  Director::get()->touchBegan(engine::Vec2(700, 450));
  step(8);
  ASSERT_TRUE(stillRunning());
  ASSERT_FALSE(game->view().car_down);
  expectSamePicture(drawBothWays("busy"));
  // The cannon's blast shakes the screen under a red flash.
  Director::get()->touchEnded(engine::Vec2(700, 450));
  press(button(game.get(), 2, shop));  // the cannon
  auto flashShows = [&] {
    for (const engine::Ptr<engine::Node>& child : game->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->getPictureName() == "blue-color.jpg") return true;
    return false;
  };
  for (int i = 0; i < 300 && !flashShows(); ++i) step(1.0 / 60);
  ASSERT_TRUE(flashShows());
  step(0.3);
  expectSamePicture(drawBothWays("flash"));

  press(button(game.get(), 1, shop));  // the pause toggle
  step(1);
  ASSERT_TRUE(game->view().paused);
  expectSamePicture(drawBothWays("pause"));
  press(button(game->view().overlay_menu, 6));  // resume
  step(0.5);
  ASSERT_FALSE(game->view().paused);

  // Left alone, the car is worn down by what reaches it; the save-me prompt comes up.
  for (int i = 0; i < 600 && game->view().panel != run::Panel::SaveMe; ++i) step(1);
  ASSERT_TRUE(stillRunning());
  ASSERT_TRUE(game->view().car_down);
  step(1.5);
  expectSamePicture(drawBothWays("saveme"));
}

}  // namespace
