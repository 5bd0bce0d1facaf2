// The game as the headless host runs it (the shared GameHost) on the real offscreen SDL backend,
// with a settings file of its own, for the benchmarks that play runs in-process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "run/GameScene.h"
#include "desktop_platform.h"
#include "engine/engine.h"
#include "game_host.h"
#include "sdl_graphics.h"
#include "session.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The game as the headless host runs it (the shared GameHost), with a settings file of its own.
struct World {
  std::string dir;
  std::unique_ptr<desktop::SdlGraphics> graphics;
  desktop::DesktopPlatform platform;
  engine::RecordingAudio audio;
  std::unique_ptr<host::GameHost> game;
  engine::SettingsStore* settings = nullptr;
  host::Session* session = nullptr;

  bool open(const std::string& resources, const std::string& parent) {
    std::string tmpl = parent + "/kobi_bench_game_XXXXXX";
    if (!mkdtemp(tmpl.data())) return false;
    dir = tmpl;
    graphics.reset(desktop::SdlGraphics::createOffscreen(kWidth, kHeight, resources));
    if (!graphics) return false;
    graphics->setDrawingEnabled(false);
    host::Options options;
    options.headless = true;
    options.settings = dir + "/settings.txt";
    options.start = "Main_page";
    game = std::make_unique<host::GameHost>(options, platform);
    if (!game->launch(*graphics, audio, &audio, engine::Size(kWidth, kHeight))) return false;
    settings = &game->settings();
    settings->setInt("comic_show", 1);  // a run starts straight away, not after the story
    session = &game->session();
    return true;
  }
  // One frame as the headless host runs it; what a host takes off the records every frame.
  void frame() {
    session->frame();
    audio.takeCalls();
    session->bridge.takeSent();
  }
  // Progress as a player at `level` (car, gun, cannon and rocket) starting a run would have it.
  void prepareRun(int level, uint32_t seed, int coins) {
    for (const char* key : {"car", "gun", "cannon", "rocket"}) settings->setInt(key, level);
    settings->setInt("coins", coins);
    settings->setInt("save_coins", 250);
    settings->setInt("total_cannons", 2);
    settings->setInt("total_rockets", 1);
    settings->setInt("booster", 0);
    settings->setInt("director_paused", 0);
    engine::setFixedSeed(seed);
    engine::Director::get()->resume();
    engine::Director::get()->runWithScene(GameScene::scene());
  }
  void close() {
    session = nullptr;
    settings = nullptr;
    game.reset();  // the scene lets go of its textures while the renderer still exists
    graphics.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace
