// A run its verifiers keep dying on: refused once kMaxAttempts of them have died on it, and not
// before (a run whose verifier died one time fewer is still replayed and verified).
#include <stdexcept>

#include "backends.h"
#include "fake_replayer.h"

using namespace scores;

namespace {

// Dies (as a crashed verifier leaves its run) on the first `deaths` replays, then replays.
class DyingReplayer : public FakeReplayer {
 public:
  explicit DyingReplayer(int deaths) : deaths_(deaths) {}
  Outcome replay(const std::string& recording) override {
    ++tries;
    if (tries <= deaths_) throw std::runtime_error("the verifier died");
    return FakeReplayer::replay(recording);
  }
  int tries = 0;

 private:
  int deaths_;
};

class VerifierAttemptsTest : public Backend {};

}  // namespace

TEST_P(VerifierAttemptsTest, ARunIsRefusedOnlyAfterEveryAllowedVerifierDiedOnIt) {
  const struct {
    int deaths;
    const char* status;
    int tries;  // replays started
  } cases[] = {
      {kMaxAttempts - 1, "verified", kMaxAttempts},  // the last allowed verifier gets through
      {kMaxAttempts, "rejected", kMaxAttempts},      // refused without another replay
  };
  constexpr int kLease = 30;
  auto store = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.deaths) + " deaths");
    DyingReplayer replayer(c.deaths);
    Worker worker(*store, replayer, "verifier", kLease);
    const KeyPair keys = makeKeyPair();
    const long long id = store->submit(submission(keys, "Alice", 300, "distance=300 score=300 run" + std::to_string(c.deaths))).id;
    for (int i = 0; i < c.deaths; ++i) {
      EXPECT_THROW(worker.step(), std::runtime_error);
      EXPECT_EQ(store->status(id)->status, "pending") << "after death " << i + 1;
      EXPECT_FALSE(worker.step()) << "the dead verifier's lease still holds the run";
      now += kLease + 1;
    }
    EXPECT_TRUE(worker.step());
    const auto s = store->status(id);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, c.status) << s->reason;
    EXPECT_EQ(replayer.tries, c.tries);
    if (std::string(c.status) == "rejected") {
      EXPECT_EQ(s->reason, "verifiers failed on the recording " + std::to_string(kMaxAttempts) + " times");
    }
    EXPECT_FALSE(worker.step());  // finished: nothing waits
  }
}

BACKENDS(VerifierAttemptsTest);
