// Busy stretches of a run played from a fixed seed, their state digested every five seconds. The
// recorded corpus is of short runs; these reach what those never do (the late stages' witches,
// both missile spawners, the witch burst, a later monster's fight, the booster's race under a
// held gun), so that a change meant to keep the game as it is shows where it does not.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "first_half_util.h"

namespace gametest {
namespace {

/// FNV-1a over every field name and value a screen reports.
class Digest : public StateVisitor {
 public:
  void field(const char* name, int value) override { add(name), add(&value, sizeof value); }
  void field(const char* name, double value) override { add(name), add(&value, sizeof value); }
  void field(const char* name, bool value) override { add(name), add(&value, sizeof value); }
  void field(const char* name, Vec2 value) override { add(name), add(&value.x, sizeof value.x), add(&value.y, sizeof value.y); }
  void field(const char* name, const std::vector<int>& values) override {
    add(name);
    for (int v : values) add(&v, sizeof v);
  }
  void records(const char* name, int count, const std::function<void(int, StateVisitor&)>& each) override {
    add(name), add(&count, sizeof count);
    for (int i = 0; i < count; ++i) each(i, *this);
  }
  std::string hex() const {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash_));
    return out;
  }

 private:
  void add(const char* text) { add(text, std::strlen(text)); }
  void add(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
  }
  uint64_t hash_ = 14695981039346656037ull;
};

struct Stretch {
  const char* what;
  int level;        // of the car, gun, cannon and rocket
  int distance;     // metres already driven when the shop closes
  int stage;        // the difficulty stage set then
  int boosters;     // bought in the shop
  bool hold_gun;    // a finger held on the sky the whole time
  std::vector<std::string> digests;  // at 5, 10, ... s after the shop closed
};

class RunDigestTest : public FirstHalfTest, public ::testing::WithParamInterface<Stretch> {
 protected:
  bool carDown() {
    struct Look : Digest {
      bool down = false;
      void field(const char* name, bool value) override {
        if (std::strcmp(name, "car_down") == 0) down = value;
      }
      using Digest::field;
    } look;
    game->inspect(look);
    return look.down;
  }
};

TEST_P(RunDigestTest, PlaysAsItAlwaysHas) {
  const Stretch& c = GetParam();
  startRun(c.level, c.level, c.level, c.level);
  settings->setInt("coins", 100000);  // for the continues
  settings->setInt("distance", c.distance);
  step(0.9);  // the shop is up
  MenuItem* close = buttonWithTag(6);
  ASSERT_TRUE(close);
  // Finger taps in the same frame, as the recorded stretches were made.
  for (int i = 0; i < c.boosters; ++i) tapAt(buttonWithTag(1, close->getParent())->getWorldPosition());
  tapAt(close->getWorldPosition());
  game->drive_to_stage(c.stage);
  const Vec2 aim(0.7f * game->screen_size.width, 0.6f * game->screen_size.height);
  if (c.hold_gun) director()->touchBegan(aim);

  // Whenever the car goes down, the finger lets go and pays to continue once the prompt is in.
  auto continueWhenDown = [&] {
    if (!carDown()) return;
    step(0.6);
    MenuItem* save = nullptr;
    for (Node* n : allNodes(game))
      if (auto* b = dynamic_cast<MenuItem*>(n); b && b->getParent() && b->getParent()->getLocalZOrder() == run_ids::kSaveMenuZ)
        save = b;
    ASSERT_TRUE(save) << "no save-me prompt while the car is down";
    if (c.hold_gun) director()->touchEnded(aim);
    const Vec2 at = save->getWorldPosition();
    director()->touchBegan(at);
    director()->touchEnded(at);
    if (c.hold_gun) director()->touchBegan(aim);
  };

  std::vector<std::string> got;
  for (size_t i = 0; i < c.digests.size(); ++i) {
    for (int half = 0; half < 10; ++half) {
      step(0.5);
      continueWhenDown();
    }
    Digest d;
    game->inspect(d);
    got.push_back(d.hex());
  }
  EXPECT_EQ(got, c.digests) << c.what;
  EXPECT_EQ(screenName(), "GameScene") << "the run ended";
}

void PrintTo(const Stretch& c, std::ostream* out) { *out << c.what; }

INSTANTIATE_TEST_SUITE_P(
    Stretches, RunDigestTest,
    ::testing::Values(
        Stretch{"stage 7 from 1260 m: every kind, the burst at 1275 m", 4, 1260, 7, 0, true,
                {"bc49dea1b666c083", "f846e01c83036970", "e678266191a0bcc5", "84365753345dae88", "535391c1f7bd6b86", "1474551a4b636907", "24413f19749ac7f9", "9c89020288e0d7fe"}},
        Stretch{"monster 4 at 1200 m with its fireballs and a health pack", 3, 1199, 4, 0, true,
                {"f6eacfd3d2a6c3fd", "bd86ed3fe35f7d60", "b11269eccdc77a8e", "2a90532b0dbb47f1", "1aa8ae3351a622f1", "64520b7ea253f8ca", "baf5a333c3af41ba", "89d2e83f511beedb"}},
        Stretch{"two boosters' race at stage 5 and the grace after it", 2, 900, 5, 2, false,
                {"a96e1a8c68838c95", "257df94470fb74ec", "013440ff2fbe08bc", "98bb3c988c6c5ff9", "f240e25e4c317fe6", "4d7172890a9477fa", "6437849dfa6c515e", "feaf1caf09f4bba8"}}));

}  // namespace
}  // namespace gametest
