// Particles and label pictures are drawing-only: a busy run played with its frames shown (as in
// a window: particles simulated, text rendered) replays to the very hashes it recorded with
// nothing shown (as the scores server replays: particles wait, text is only measured), and
// again with its frames shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/quiet_platform.h"
#include "../common/temp_folder.h"
#include "run/GameScene.h"
#include "screens/MainPage.h"
#include "game_host.h"
#include "input.h"
#include "recording.h"
#include "replay.h"

namespace {

using engine::Director;

// Knows the pictures' sizes as a replay does, and shows its frames as a window would.
class ShownGraphics : public host::MeasuringGraphics {
 public:
  using MeasuringGraphics::MeasuringGraphics;
  bool isDrawing() const override { return true; }
  bool showsFrames() const override { return true; }
  engine::Ptr<engine::Texture> renderText(const std::string& font, float size, const std::string& text) override {
    ++rendered;
    return MeasuringGraphics::renderText(font, size, text);
  }
  int rendered = 0;
};

// Particles alive in the running scene, and the emitters holding them.
void countParticles(engine::Node* n, int& particles, int& emitters) {
  if (!n) return;
  if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) {
    particles += p->particleCount();
    ++emitters;
  }
  for (const auto& c : n->getChildren()) countParticles(c.get(), particles, emitters);
}

// The centre of the button for `role` that takes touches now, if there is one.
bool buttonAt(ButtonRole role, engine::Vec2& at) {
  for (const auto& a : Director::get()->touchAreas()) {
    if (host::Input::roleOf(a.item) != role) continue;
    at = engine::Vec2(a.area.origin.x + a.area.size.width / 2, a.area.origin.y + a.area.size.height / 2);
    return true;
  }
  return false;
}

struct Played {
  std::string file;
  int mostParticles = 0, emittersSeen = 0;
};

// A strong car sweeping its aim over the sky, firing the cannon and the rocket every few
// seconds: kills, blasts, rocket trails and the exhaust, with their particle effects.
Played playBusyRun(const std::string& dir) {
  Played out;
  QuietPlatform platform;
  ShownGraphics graphics(KOBI_TEST_RESOURCES);
  engine::RecordingAudio audio;
  host::Options o;
  o.headless = true;
  o.settings = dir + "/settings.txt";
  o.start = "Main_page";
  o.seed = 5;
  host::GameHost game(o, platform);
  if (!game.launch(graphics, audio, &audio, engine::Size(1024, 768))) return out;
  engine::SettingsStore& s = game.settings();
  for (const char* key : {"car", "gun", "cannon", "rocket"}) s.setInt(key, 4);
  s.setInt("coins", 5000);
  Director::get()->runWithScene(GameScene::scene());
  host::Session& session = game.session();
  for (int i = 0; i < 72; ++i) session.frame();
  session.touches.began({991.5f, 735.5f});  // closes the shop
  session.touches.ended({991.5f, 735.5f});
  session.touches.began({600, 400});
  for (int f = 0; f < 60 * 40; ++f) {
    if (f % 10 == 0) session.touches.moved({400.0f + float((f * 7) % 600), 150.0f + float((f * 13) % 550)});
    engine::Vec2 at;
    if (f % 240 == 120 && buttonAt(f % 480 == 120 ? ButtonRole::FireCannon : ButtonRole::FireRocket, at)) {
      session.touches.began(at, 1);
      session.touches.ended(at, 1);
    }
    session.frame();
    audio.takeCalls();
    session.bridge.takeSent();
    int particles = 0, emitters = 0;
    countParticles(Director::get()->getRunningScene(), particles, emitters);
    out.mostParticles = std::max(out.mostParticles, particles);
    out.emittersSeen = std::max(out.emittersSeen, emitters);
  }
  session.touches.ended({600, 400});
  if (game.recorder().recording()) Director::get()->runWithScene(MainPage::scene());
  out.file = game.recorder().lastFile();
  return out;
}

// Replays `run` on `graphics`; `particles` gets the most particles alive at any second.
host::ReplayOutcome replayOn(const host::Recording& run, engine::Graphics& graphics, int& particles) {
  engine::RecordingAudio audio;
  host::Replayer replayer(run, graphics, audio);
  replayer.start();
  particles = 0;
  for (size_t f = 0; replayer.step(); ++f) {
    if (f % 60 != 0) continue;
    int alive = 0, emitters = 0;
    countParticles(Director::get()->getRunningScene(), alive, emitters);
    particles = std::max(particles, alive);
  }
  return replayer.finish();
}

TEST(ReplayUnshown, ABusyRunReplaysToTheSameHashesWithParticlesAndTextOnOrOff) {
  TempFolder folder("kobi-replay-unshown");
  const Played played = playBusyRun(folder.path());
  ASSERT_FALSE(played.file.empty());
  // The run must be one where particles matter: many of them, from many emitters at once.
  EXPECT_GT(played.mostParticles, 200);
  EXPECT_GE(played.emittersSeen, 4);
  std::stringstream bytes;
  bytes << std::ifstream(played.file, std::ios::binary).rdbuf();
  host::Recording run;
  std::string error;
  ASSERT_TRUE(host::parseRecording(bytes.str(), run, error)) << error;
  ASSERT_GT(run.hashes.size(), 30u);

  host::MeasuringGraphics unshown(KOBI_TEST_RESOURCES);
  ASSERT_FALSE(unshown.showsFrames());
  int particlesOff = -1;
  const host::ReplayOutcome off = replayOn(run, unshown, particlesOff);
  ASSERT_TRUE(off.ok) << off.error;
  EXPECT_EQ(particlesOff, 0);  // nothing simulated
  EXPECT_EQ(off.matchesRecording, std::optional<bool>(true));

  ShownGraphics shown(KOBI_TEST_RESOURCES);
  int particlesOn = -1;
  const host::ReplayOutcome on = replayOn(run, shown, particlesOn);
  ASSERT_TRUE(on.ok) << on.error;
  EXPECT_GT(particlesOn, 200);
  EXPECT_GT(shown.rendered, 0);
  EXPECT_EQ(on.hashes, off.hashes);
  EXPECT_EQ(host::outcomeJson(on), host::outcomeJson(off));
  EXPECT_EQ(host::outcomeJson(off), host::outcomeJson(host::replay(run, {KOBI_TEST_RESOURCES})));
}

}  // namespace
