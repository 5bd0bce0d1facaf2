// Submitted runs: what parses, and every way a body is refused before anything is stored.
#include <gtest/gtest.h>
#include <jansson.h>

#include <functional>

#include "submission.h"

using namespace scores;

namespace {

// Builds signed submission bodies, spoils them in one way at a time and checks what
// parseSubmission gives back: either a submission or a refusal with an HTTP status and a reason.
// No server or store takes part. SetUpTestSuite runs before the first fixture object is made, so
// the crypto library is ready when the members create their keys. Later tests put recordings with
// readable header lines in the body, to check whose run it is and which fingerprint or day it
// gets.
struct Keys : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(initCrypto()); }
  KeyPair alice = makeKeyPair(), bob = makeKeyPair();
  // The length is given because of the zero byte inside; without it the header would end after
  // "KOBIREC".
  std::string recording = std::string("KOBIREC\0\x01\x02", 10) + std::string(300, 'r');
};

// Edits one member of a JSON body.
std::string edited(const std::string& body, const std::function<void(json_t*)>& edit) {
  // Expects a body that parses, since `edit` works straight on the tree. The signature stays as it
  // was, so a changed member that it covers no longer matches. json_dumps hands over a buffer that
  // must be freed, and the root's reference is dropped once the text is copied.
  json_t* root = json_loads(body.c_str(), 0, nullptr);
  edit(root);
  char* text = json_dumps(root, JSON_COMPACT);
  std::string out = text;
  free(text);
  json_decref(root);
  return out;
}

}  // namespace

TEST_F(Keys, SignedSubmissionParses) {
  // The name has spaces at both ends and an invisible direction mark in the middle. All are gone
  // from the parsed name, but the signature was made over the name with them.
  Parsed p = parseSubmission(submissionBody(alice, "  Driver\xe2\x80\xae 4821 ", {300, 300}, recording));
  ASSERT_TRUE(p.submission) << p.refusal.reason;
  EXPECT_EQ(p.submission->key, alice.publicHex);
  EXPECT_EQ(p.submission->name, "Driver 4821");  // cleaned after the signature was checked on what was typed
  EXPECT_EQ(p.submission->claim.distance, 300);
  EXPECT_EQ(p.submission->recording, recording);
  EXPECT_EQ(p.submission->hash, sha256Hex(recording));
}

TEST_F(Keys, TamperedOrMalformedBodiesAreRefused) {
  const std::string good = submissionBody(alice, "Alice", {300, 300}, recording);
  const std::string otherRecording = toBase64(recording + "x");
  // The statuses also pin the order of the checks. A body of spaces one byte over the limit gives
  // 413 and not a JSON error, so size comes first. A malformed member gives 400 although its edit
  // also broke the signature, so shape comes before the signature. Only a well-formed body whose
  // signed content was changed gets 401.
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  } cases[] = {
      {"changed distance", edited(good, [](json_t* r) {
         json_object_set_new(json_object_get(r, "claim"), "distance", json_integer(3000)); }), 401, "signature"},
      {"changed score", edited(good, [](json_t* r) {
         json_object_set_new(json_object_get(r, "claim"), "score", json_integer(301)); }), 401, "signature"},
      {"changed name", edited(good, [](json_t* r) {
         json_object_set_new(json_object_get(r, "player"), "name", json_string("Mallory")); }), 401, "signature"},
      {"changed recording", edited(good, [&](json_t* r) {
         json_object_set_new(r, "recording", json_string(otherRecording.c_str())); }), 401, "signature"},
      {"another player's key", edited(good, [&](json_t* r) {
         json_object_set_new(json_object_get(r, "player"), "key", json_string(bob.publicHex.c_str())); }), 401,
       "signature"},
      {"truncated", good.substr(0, good.size() / 2), 400, "JSON"},
      {"oversized", std::string(kMaxBodyBytes + 1, ' '), 413, "too large"},
      {"recording too large", submissionBody(alice, "Alice", {1, 1}, std::string(kMaxRecordingBytes + 1, 'r')), 413,
       "too large"},
      {"not base64", edited(good, [](json_t* r) { json_object_set_new(r, "recording", json_string("@@@@")); }), 400,
       "base64"},
      {"empty recording", submissionBody(alice, "Alice", {1, 1}, ""), 400, "empty"},
      {"key not hex", edited(good, [](json_t* r) {
         // 64 characters is the right length for a key, so only the letter g, which is no hex
         // digit, is wrong.
         json_object_set_new(json_object_get(r, "player"), "key", json_string(std::string(64, 'g').c_str())); }),
       400, "key"},
      {"short signature", edited(good, [](json_t* r) { json_object_set_new(r, "signature", json_string("abcd")); }),
       400, "signature"},
      {"distance a string", edited(good, [](json_t* r) {
         json_object_set_new(json_object_get(r, "claim"), "distance", json_string("300")); }), 400, "member"},
      {"negative distance", submissionBody(alice, "Alice", {-5, 0}, recording), 400, "range"},
      {"no player", edited(good, [](json_t* r) { json_object_del(r, "player"); }), 400, "member"},
      {"an array", "[1,2,3]", 400, "JSON"},
      {"duplicate members", "{\"claim\":{},\"claim\":{}}", 400, "JSON"},
      {"only invisible name", submissionBody(alice, "\xe2\x80\xae\x01", {1, 1}, recording), 400, "name"},
  };
  for (const auto& c : cases) {
    Parsed p = parseSubmission(c.body);
    EXPECT_FALSE(p.submission) << c.what;
    EXPECT_EQ(p.refusal.status, c.status) << c.what << ": " << p.refusal.reason;
    EXPECT_NE(p.refusal.reason.find(c.reason), std::string::npos) << c.what << ": " << p.refusal.reason;
  }
}

TEST(Base64, RoundTripsAndRefusesGarbage) {
  // The empty text must come back as an empty value, not as a refusal. The three bytes include a
  // zero and one above 127, which text handling could cut short or change.
  for (std::string bytes : {std::string(""), std::string("a"), std::string("\0\xff\x10", 3), std::string(1000, 'z')})
    EXPECT_EQ(fromBase64(toBase64(bytes)), bytes);
  EXPECT_FALSE(fromBase64("YWJj!"));
  EXPECT_FALSE(fromBase64("YWJ"));  // padding missing
}

// A recording's first lines say whose run it is and which run: the submitter must be its player,
// and the fingerprint follows the version and the seeds only.
TEST_F(Keys, ARecordingIsItsPlayersAndKnownByItsVersionAndSeeds) {
  auto run = [](const std::string& player, const std::string& seeds, const std::string& rest) {
    return "kobi-run 2\nversion 1.0.0+abc\nplayer " + player + "\nseeds " + seeds + "\nscreen 1024 768\n" + rest;
  };
  const std::string mine = run(alice.publicHex, "5 6", "fade 0 0 0 0\n");
  Parsed ok = parseSubmission(submissionBody(alice, "Alice", {300, 300}, mine));
  ASSERT_TRUE(ok.submission) << ok.refusal.reason;
  EXPECT_EQ(ok.submission->fingerprint.size(), 64u);
  // `by` signs and sends, while the player line in the recording says whose run it is; where they
  // differ, the run is refused. The player is not part of the fingerprint: Bob's own run with
  // seeds "5 6" has the same one as Alice's. Seeds "5 7" make another run, a different fade does
  // not.
  struct Case {
    const char* what;
    const KeyPair& by;
    std::string recording;
    int status;          // 0: taken
    bool sameRun;
  } cases[] = {
      {"Alice's run sent by Bob", bob, mine, 400, false},
      {"a run of no one's sent by Bob", bob, run("none", "5 6", ""), 400, false},
      {"Alice's run with another fade", alice, run(alice.publicHex, "5 6", "fade 0 9 9 9\n"), 0, true},
      {"Alice's run under Bob's key, sent by Bob", bob, run(bob.publicHex, "5 6", "fade 0 0 0 0\n"), 0, true},
      {"another run of Alice's", alice, run(alice.publicHex, "5 7", "fade 0 0 0 0\n"), 0, false},
  };
  for (const Case& c : cases) {
    Parsed p = parseSubmission(submissionBody(c.by, "Someone", {300, 300}, c.recording));
    if (c.status) {
      EXPECT_FALSE(p.submission) << c.what;
      EXPECT_EQ(p.refusal.status, c.status) << c.what;
      EXPECT_EQ(p.refusal.reason, "the recording is another player's run") << c.what;
      // There is no submission to look into after a refusal.
      continue;
    }
    ASSERT_TRUE(p.submission) << c.what << ": " << p.refusal.reason;
    EXPECT_EQ(p.submission->fingerprint == ok.submission->fingerprint, c.sameRun) << c.what;
  }
  // Bytes that are no recording at all are left to the replay, with no fingerprint.
  Parsed other = parseSubmission(submissionBody(alice, "Alice", {300, 300}, recording));
  ASSERT_TRUE(other.submission);
  EXPECT_EQ(other.submission->fingerprint, "");
}

// Every player drives the day's seeds: a daily run is known by its player and bytes, not its
// seeds, so two players' runs (or one player's two tries) of one day are never the same run.
TEST_F(Keys, DailyRunsOfOneDayAreEachTheirPlayersOwnRun) {
  auto daily = [](const std::string& player, const std::string& date, const std::string& fade) {
    return "kobi-run 3\nversion 1.0.0+abc\nplayer " + player + "\nseeds 5 6\nscreen 1024 768\nfade 0 " + fade +
           "\npaused 0\nshown GameScene\nprevious none\nrandom 0000000000000001\ndaily " + date + "\nsettings 0\nplay\n";
  };
  // After a refusal this notes the failure and returns an empty text instead of reading a
  // submission that is not there.
  auto fingerprint = [](const KeyPair& by, const std::string& recording) {
    Parsed p = parseSubmission(submissionBody(by, "Someone", {300, 300}, recording));
    EXPECT_TRUE(p.submission) << p.refusal.reason;
    return p.submission ? p.submission->fingerprint : "";
  };
  const std::string first = fingerprint(alice, daily(alice.publicHex, "2027-01-04", "0 0 0"));
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(fingerprint(alice, daily(alice.publicHex, "2027-01-04", "0 0 0")), first) << "the same bytes, the same run";
  EXPECT_NE(fingerprint(alice, daily(alice.publicHex, "2027-01-04", "9 9 9")), first) << "another try";
  EXPECT_NE(fingerprint(bob, daily(bob.publicHex, "2027-01-04", "0 0 0")), first) << "another player";
  Parsed day = parseSubmission(submissionBody(alice, "Alice", {300, 300}, daily(alice.publicHex, "2027-01-04", "0 0 0")));
  ASSERT_TRUE(day.submission);
  // The date as a count of whole days since the Unix epoch.
  EXPECT_EQ(day.submission->daily, 20822);

  // The first has the form of a date, but February has no 30th day, so checking the pattern alone
  // would let it pass. The second has a good date and is refused only for the segment sent with
  // it.
  const struct {
    const char* what;
    std::string body;
    const char* reason;
  } refused[] = {
      {"a date that is none", submissionBody(alice, "Alice", {1, 1}, daily(alice.publicHex, "2027-02-30", "0 0 0")),
       "not a date"},
      {"segments with it", submissionBody(alice, "Alice", {1, 1}, daily(alice.publicHex, "2027-01-04", "0 0 0"), {"seg"}),
       "carries no segments"},
  };
  for (const auto& c : refused) {
    Parsed p = parseSubmission(c.body);
    EXPECT_FALSE(p.submission) << c.what;
    EXPECT_EQ(p.refusal.status, 400) << c.what;
    EXPECT_NE(p.refusal.reason.find(c.reason), std::string::npos) << c.what << ": " << p.refusal.reason;
  }
}
