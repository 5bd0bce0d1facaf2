// The player's side of the shared board: the key pair made once and kept, and the durable queue
// of finished runs — sent one at a time, removed only when the server took the run, kept on
// disk through failures and restarts, set aside when the server will never take it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "../common/fake_scores_platform.h"
#include "../common/temp_folder.h"
#include "scores_client.h"

namespace {

using FakePlatform = FakeScoresPlatform;
using Request = FakeRequest;

// Counts regular files directly inside the folder. A missing folder, or a plain file in its place,
// only sets `ec` and yields 0, so tests may ask about a queue that was never created.
size_t filesIn(const std::string& folder) {
  size_t n = 0;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.is_regular_file();
  return n;
}

class ScoresClientTest : public ::testing::Test {
 protected:
  // Each call makes a new client on the same folder and platform, so closing one and opening
  // another plays a restart of the game. The address ends in a slash on purpose: the requests are
  // expected at ".../v1/runs", with no doubled slash.
  std::unique_ptr<host::ScoresClient> open() {
    return std::make_unique<host::ScoresClient>("http://127.0.0.1:9/", folder_.path() + "/s.scores", platform);
  }
  std::string queue() const { return folder_.path() + "/s.scores/queue"; }
  TempFolder folder_{"kobi-scores-client"};
  // Outlives every client, since tests hold those as locals. Its requests and its count of keys
  // therefore run on across restarts until a test clears them.
  FakePlatform platform;
};

}  // namespace

TEST_F(ScoresClientTest, TheKeyPairIsMadeOnceAndKeptForThePlayerAlone) {
  std::string key, name;
  {
    auto client = open();
    ASSERT_TRUE(client->enabled());
    key = client->key();
    name = client->name();
  }
  EXPECT_EQ(name.rfind("Driver ", 0), 0u);
  EXPECT_EQ(name.size(), 11u);  // "Driver " and four digits
  struct stat st;
  ASSERT_EQ(stat((folder_.path() + "/s.scores/player.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto again = open();
  EXPECT_EQ(again->key(), key);
  EXPECT_EQ(again->name(), name);
  // Counted over both clients: 1 means the second one read its key from player.txt instead of
  // making another.
  EXPECT_EQ(platform.keysMade, 1);
}

TEST_F(ScoresClientTest, ADamagedKeyFileIsNeverReplaced) {
  std::filesystem::create_directories(folder_.path() + "/s.scores");
  std::ofstream(folder_.path() + "/s.scores/player.txt") << "key short\n";
  auto client = open();
  EXPECT_FALSE(client->enabled());
  EXPECT_EQ(platform.keysMade, 0);
  client->submit("run", 10, 10);
  client->tick(1);
  EXPECT_TRUE(platform.requests.empty());
}

// Each case queues one run, gives it one answer, and checks the file, the state shown to the
// player and whether the run is posted again. A 409 counts as success, because the server already
// holds the run; 0 stands for no answer at all.
TEST_F(ScoresClientTest, EachAnswerDecidesWhatBecomesOfTheQueuedRun) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    size_t queuedAfter;
    const char* state;
    bool sentAgainLater;
  } cases[] = {
      {"taken", 202, R"({"id":7,"status":"pending"})", 0, "checking", false},
      {"taken before (an answer was lost)", 409, R"({"error":"submitted before","id":7})", 0, "checking", false},
      {"refused for good", 401, R"({"error":"the signature does not match"})", 0, "rejected", false},
      {"no answer", 0, "", 1, "queued", true},
      {"server busy", 503, R"({"error":"unavailable"})", 1, "queued", true},
      {"too many", 429, R"({"error":"too many"})", 1, "queued", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the run that an earlier case left waiting. It is older and would be sent first, in
    // place of this case's run. The player's file stays, so all cases share one key.
    std::filesystem::remove_all(queue());
    auto client = open();
    client->submit("recording of " + std::string(c.what), 120, 120);
    ASSERT_EQ(filesIn(queue()), 1u);
    client->tick(0.1);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].url, "http://127.0.0.1:9/v1/runs");
    EXPECT_NE(platform.requests[0].body.find("\"distance\":120"), std::string::npos);
    // Answering also takes the request off the fake's list. The check after `tick(1)` relies on
    // that, or it would find the original post again.
    platform.answer(c.status, c.body);
    EXPECT_EQ(filesIn(queue()), c.queuedAfter);
    EXPECT_EQ(client->ownRuns().back().state, c.state);
    // A run is posted with a body while a status check is a GET without one, so the body tells
    // them apart. The list is read anew at each call.
    auto posted = [&] {
      return std::any_of(platform.requests.begin(), platform.requests.end(),
                         [](const Request& r) { return !r.body.empty(); });
    };
    client->tick(1);  // too soon for a retry (a taken run's check, a GET, may be asked)
    EXPECT_FALSE(posted());
    platform.requests.clear();
    client->tick(10);
    EXPECT_EQ(posted(), c.sentAgainLater);
    platform.requests.clear();
  }
}

TEST_F(ScoresClientTest, RunsWaitOnDiskThroughARestartAndGoOneAtATime) {
  std::string first;
  {
    auto client = open();
    client->submit("first run", 50, 50);
    client->submit("second run", 60, 60);
    client->tick(0.1);
    ASSERT_EQ(platform.requests.size(), 1u);  // one at a time
    first = platform.requests[0].body;
    platform.requests.clear();  // the game closes before any answer
  }
  EXPECT_EQ(filesIn(queue()), 2u);
  auto client = open();
  ASSERT_EQ(client->ownRuns().size(), 2u);
  // Runs read back from disk keep their order, oldest first: 50 was submitted before 60.
  EXPECT_EQ(client->ownRuns()[0].distance, 50);
  client->tick(0.1);
  ASSERT_EQ(platform.requests.size(), 1u);
  // Comparing the whole body shows that a restart does not sign or build the run afresh; what was
  // queued is what is sent.
  EXPECT_EQ(platform.requests[0].body, first);  // the same signed body, oldest first
  platform.answer(202, R"({"id":1})");
  client->tick(0.1);
  ASSERT_EQ(platform.requests.size(), 1u);
  EXPECT_NE(platform.requests[0].body.find("\"distance\":60"), std::string::npos);
  platform.answer(202, R"({"id":2})");
  EXPECT_EQ(filesIn(queue()), 0u);
}

TEST_F(ScoresClientTest, ANewNameIsKeptAndSignedIntoTheNextRuns) {
  {
    auto client = open();
    EXPECT_FALSE(client->setName("  \x01\x1b "));  // nothing left: the old name stays
    // The outer spaces and the control byte go first, then the cut is made: "Kobi the driver of "
    // is 19 bytes, so just the "t" of "the" still fits in the 20.
    EXPECT_TRUE(client->setName(" Kobi\x07 the driver of the long road "));
    EXPECT_EQ(client->name(), "Kobi the driver of t");  // controls dropped, 20 bytes at most
  }
  auto client = open();
  EXPECT_EQ(client->name(), "Kobi the driver of t");
  client->submit("run", 10, 10);
  client->tick(0.1);
  ASSERT_EQ(platform.requests.size(), 1u);
  EXPECT_NE(platform.requests[0].body.find("\"name\":\"Kobi the driver of t\""), std::string::npos);
}

// ---- Faults of the queue and the player's file ----------------------------------------------------

TEST_F(ScoresClientTest, AnEmptyOrUnreadableQueueFileIsSetAsideAndTheRunsBehindItAreSent) {
  // Three ways to be unusable: no content, text that does not parse, and valid JSON that is not an
  // object.
  for (const char* bad : {"", "{not json", "[1,2]"}) {
    SCOPED_TRACE(std::string("queue file holding \"") + bad + "\"");
    // Starts each round without a refused folder, so the count of 1 at the end belongs to this
    // round's file alone.
    std::filesystem::remove_all(folder_.path() + "/s.scores");
    {
      auto client = open();
      // Never ticked, so nothing is sent here; closing the client leaves the run on disk for the
      // next one to find behind the broken file.
      client->submit("the run behind it", 70, 70);
    }
    std::ofstream(queue() + "/00000000000000001-broken.json") << bad;  // oldest: at the head
    auto client = open();
    client->tick(0.1);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_FALSE(platform.requests[0].body.empty());  // never a GET to the runs' address
    EXPECT_NE(platform.requests[0].body.find("\"distance\":70"), std::string::npos);
    platform.answer(202, R"({"id":3})");
    EXPECT_EQ(filesIn(queue()), 0u);
    EXPECT_EQ(filesIn(folder_.path() + "/s.scores/refused"), 1u);  // kept for the player to see
    platform.requests.clear();
  }
}

// A run finished without a usable key is still queued. It cannot be signed then, so the signature
// has to be added once the key is back, which the last check looks for.
TEST_F(ScoresClientTest, APlayerFileWhoseKeyIsCutShortIsToldAndItsRunsWaitForTheKey) {
  std::string whole;
  {
    auto client = open();
    whole = std::string(std::istreambuf_iterator<char>(std::ifstream(folder_.path() + "/s.scores/player.txt").rdbuf()), {});
  }
  const std::string file = folder_.path() + "/s.scores/player.txt";
  std::ofstream(file, std::ios::trunc) << whole.substr(0, 40);  // cut short inside the key
  {
    // The client is expected to complain on stderr here. Capturing and dropping the text keeps it
    // out of the test's output; the wording is checked through `notice()` instead.
    testing::internal::CaptureStderr();
    auto client = open();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(client->enabled());
    EXPECT_EQ(client->noticeCount(), 1u);
    EXPECT_NE(client->notice().find("scores are not sent"), std::string::npos) << client->notice();
    client->submit("played while the key was damaged", 90, 90);
    client->tick(1);
    EXPECT_TRUE(platform.requests.empty());
  }
  // The one key is from the first launch, when the file did not exist yet.
  EXPECT_EQ(platform.keysMade, 1);  // the damaged key was never replaced
  std::ofstream(file, std::ios::trunc) << whole;  // the player restores the file
  auto client = open();
  ASSERT_TRUE(client->enabled());
  client->tick(0.1);
  ASSERT_EQ(platform.requests.size(), 1u);
  EXPECT_NE(platform.requests[0].body.find("\"distance\":90"), std::string::npos);
  EXPECT_NE(platform.requests[0].body.find("\"signature\":\"signed:"), std::string::npos);
}

// A check that follows links reports a dangling one as missing, which looks just like a first
// launch. The client must tell the two apart, or a key kept on an unplugged drive would be
// replaced by a new one.
TEST_F(ScoresClientTest, ADanglingPlayerFileLinkIsNeverReplacedByANewKey) {
  std::filesystem::create_directories(folder_.path() + "/s.scores");
  const std::string file = folder_.path() + "/s.scores/player.txt";
  // The folder usb-stick is never created, so the link points at nothing.
  std::filesystem::create_symlink(folder_.path() + "/usb-stick/player.txt", file);
  testing::internal::CaptureStderr();
  auto client = open();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(client->enabled());
  EXPECT_EQ(platform.keysMade, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_NE(client->notice().find("usb-stick/player.txt"), std::string::npos) << client->notice();
  EXPECT_NE(client->notice().find("scores are not sent"), std::string::npos) << client->notice();
}

TEST_F(ScoresClientTest, LeftoverTemporaryFilesAreRemovedAndTheKeyIsNeverReadableByOthers) {
  { auto client = open(); }
  const std::string dir = folder_.path() + "/s.scores";
  // What a kill mid-write leaves: temporary files of a process that is gone.
  for (const std::string& f : {dir + "/player.txt.tmp-999999-1", queue() + "/00000000000000001-aa.json.tmp-999999-2"})
    std::ofstream(f) << "secret 1234";
  std::ofstream(queue() + "/notes.tmp-x") << "not ours";  // not of that form: left alone
  auto client = open();
  EXPECT_FALSE(std::filesystem::exists(dir + "/player.txt.tmp-999999-1"));
  EXPECT_FALSE(std::filesystem::exists(queue() + "/00000000000000001-aa.json.tmp-999999-2"));
  EXPECT_TRUE(std::filesystem::exists(queue() + "/notes.tmp-x"));
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  // The mask covers the group's and others' bits, so the folder must grant them nothing, whatever
  // it grants its owner.
  EXPECT_EQ(st.st_mode & 0077, 0u);  // nothing inside is reachable by other users
  // Changing the name rewrites the player's file, so its mode is checked again after that write.
  ASSERT_TRUE(client->setName("Kobi"));
  ASSERT_EQ(stat((dir + "/player.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ScoresClientTest, ARunTheDiskRefusesIsToldSentFromMemoryAndWrittenWhenTheDiskTakesItAgain) {
  auto client = open();
  std::filesystem::remove_all(queue());
  // A plain file at the folder's path makes every write below it fail, even for a user whom
  // permissions would not stop.
  std::ofstream(queue()) << "a file where the queue's folder was";
  testing::internal::CaptureStderr();
  client->submit("played on a full disk", 80, 80);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(client->noticeCount(), 1u);
  EXPECT_NE(client->notice().find("tries again"), std::string::npos) << client->notice();
  EXPECT_EQ(client->queued(), 1u);
  client->tick(0.1);
  ASSERT_EQ(platform.requests.size(), 1u);  // not lost: sent from memory meanwhile
  EXPECT_NE(platform.requests[0].body.find("\"distance\":80"), std::string::npos);
  platform.answer(0);  // the server is down too
  // Clears the way only; the client has to make the queue's folder again itself before it can
  // write the run.
  std::filesystem::remove(queue());
  client->tick(6);  // the disk takes it again
  EXPECT_EQ(filesIn(queue()), 1u);
  // Closed before the list is cleared, so that the request found below can only come from the
  // client opened next.
  client.reset();
  platform.requests.clear();
  auto again = open();  // and it is there after a restart
  again->tick(0.1);
  ASSERT_EQ(platform.requests.size(), 1u);
  EXPECT_NE(platform.requests.back().body.find("\"distance\":80"), std::string::npos);
}

TEST_F(ScoresClientTest, ARunTheDiskRefusedIsWrittenAsTheGameClosesWhenTheDiskTakesItThen) {
  {
    auto client = open();
    std::filesystem::remove_all(queue());
    std::ofstream(queue()) << "a file where the queue's folder was";
    testing::internal::CaptureStderr();
    client->submit("played on a full disk", 80, 80);
    testing::internal::GetCapturedStderr();
    // No tick follows, so the write checked below can only happen while the client is being
    // destroyed at the end of this block.
    std::filesystem::remove(queue());
  }
  EXPECT_EQ(filesIn(queue()), 1u);
}

// The claim holds a run's result and, after "after", the newest recording kept when it was made.
// Recovery queues the recording that follows that name: after 4 comes 5, after "-" comes the first
// kept, 4, and after 5 there is none. A recording already in the queue is not added twice.
TEST_F(ScoresClientTest, AReportedRunWhoseRecordingWasKeptButNeverQueuedIsQueuedAtTheNextLaunch) {
  const std::string runs = folder_.path() + "/s.runs";
  struct Case {
    const char* what;
    const char* claim;
    bool queuedBefore;
    const char* sent;  // the recording queued now, or ""
  } cases[] = {
      {"killed between the recording and the queue", "score 42\ndistance 42\nafter run-0000000004-00001-000.txt\n",
       false, "the run that ended after the claim"},
      {"the first run kept", "score 42\ndistance 42\nafter -\n", false, "the run before"},
      {"queued before the kill", "score 42\ndistance 42\nafter run-0000000004-00001-000.txt\n", true, ""},
      {"killed before its recording was kept", "score 42\ndistance 42\nafter run-0000000005-00001-000.txt\n", false, ""},
      {"a damaged claim", "score 4x2\ndistance\n", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_.path() + "/s.scores");
    std::filesystem::remove_all(runs);
    std::filesystem::create_directories(runs);
    std::ofstream(runs + "/run-0000000004-00001-000.txt") << "the run before";
    std::ofstream(runs + "/run-0000000005-00001-000.txt") << "the run that ended after the claim";
    {
      auto first = open();
      if (c.queuedBefore) first->submit("the run that ended after the claim", 42, 42);
    }
    platform.requests.clear();
    std::ofstream(folder_.path() + "/s.scores/claim.txt") << c.claim;
    auto client = open();
    client->recover(runs);
    // The claim goes in every case, even when damaged or without a recording, so a later launch
    // does not act on it again.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/s.scores/claim.txt"));
    // The condition covers both flags: the five cases expect 1, 1, 1, 0 and 0 files.
    EXPECT_EQ(filesIn(queue()), c.sent[0] || c.queuedBefore ? 1u : 0u);
    client->tick(0.1);
    if (!c.sent[0]) continue;
    ASSERT_EQ(platform.requests.size(), 1u);
    // The numbers come from the claim file, as these recordings are plain words that hold no
    // distance or score.
    EXPECT_NE(platform.requests[0].body.find("\"claim\":{\"distance\":42,\"score\":42}"), std::string::npos);
    EXPECT_NE(platform.requests[0].body.find(host::ScoresClient::base64(c.sent)), std::string::npos);
  }
}

TEST_F(ScoresClientTest, ANewNameReachesTheBoardsAtOnceAfterTheRunsQueuedBeforeIt) {
  // A short-lived client makes the key pair first; the clients opened later read the same key, so
  // this address stays right for them.
  const std::string renameUrl = [&] {
    auto client = open();
    return "http://127.0.0.1:9/v1/players/" + client->key() + "/name";
  }();
  {
    auto client = open();
    client->submit("a run under the old name", 30, 30);
    ASSERT_TRUE(client->setName("Kobi"));
    client->tick(0.1);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].url, "http://127.0.0.1:9/v1/runs");  // the old run first
    platform.answer(202, R"({"id":1})");
    client->tick(0.1);
    // Checks the front and not the count, as a status check of the run just taken may be asked as
    // well.
    ASSERT_FALSE(platform.requests.empty());
    const FakeRequest& rename = platform.requests.front();
    EXPECT_EQ(rename.url, renameUrl);
    EXPECT_NE(rename.body.find("\"name\":\"Kobi\""), std::string::npos);
    EXPECT_NE(rename.body.find("\"signature\":\"signed:"), std::string::npos);
    platform.answer(0);  // offline: tried again at the next launch at the latest
  }
  platform.requests.clear();
  {
    auto client = open();
    client->tick(0.1);
    // The rename still owed to the server was kept on disk: this client was never given a name,
    // yet sends it.
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].url, renameUrl);
    platform.answer(200, R"({"name":"Kobi"})");
  }
  auto client = open();
  client->tick(60);
  EXPECT_TRUE(platform.requests.empty());  // the server has it: never sent again
}

// Replacing the file by renaming a new one over its path would destroy the link and leave the
// backup with the old name. The write has to go to the link's target.
TEST_F(ScoresClientTest, APlayerFileThatIsALinkIsWrittenWhereItPointsAndStaysALink) {
  std::string whole;
  {
    auto client = open();
    whole = std::string(std::istreambuf_iterator<char>(std::ifstream(folder_.path() + "/s.scores/player.txt").rdbuf()), {});
  }
  const std::string file = folder_.path() + "/s.scores/player.txt", kept = folder_.path() + "/backup/player.txt";
  std::filesystem::create_directories(folder_.path() + "/backup");
  std::filesystem::rename(file, kept);
  std::filesystem::create_symlink(kept, file);
  auto client = open();
  ASSERT_TRUE(client->enabled());
  ASSERT_TRUE(client->setName("Linked"));
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  const std::string now(std::istreambuf_iterator<char>(std::ifstream(kept).rdbuf()), {});
  EXPECT_NE(now.find("name Linked\n"), std::string::npos) << now;
  // The name has just changed, so this holds only while the name's line starts beyond the first
  // 200 bytes, after the key.
  EXPECT_EQ(now.substr(0, 200), whole.substr(0, 200));  // the same key
  struct stat st;
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
