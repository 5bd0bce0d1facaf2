// The text a player signs for a run, which the game and the scores server must make alike to
// the byte (queued runs of older builds are signed with it too): the segments before the run
// go in as one line, the SHA-256 of their SHA-256s in order. Digests worked out apart from
// the game (Python's hashlib).
#include <gtest/gtest.h>

#include "run_signature.h"

TEST(RunSignature, TheSegmentsBeforeARunAreSignedAsOneDigestOfTheirHashesInOrder) {
  const std::string first = "kobi-run 2\nfirst\n", second = "second";
  const struct {
    const char* what;
    std::vector<std::string> segments;
    std::string digest;
  } cases[] = {
      {"none", {}, ""},
      {"one", {second}, "ad037305204407c2bfe434258484b789a89edaca659351b88cf6e7b719165fad"},
      {"two", {first, second}, "00ab75a958407ddf4c032333d5fb616e021b903033e65b3b2485ded46913c116"},
      {"the same two the other way",
       {second, first},
       "5de3f6d7bae15e9656415167e6c7cc1db9f4fc0b71f45bea6495d8edce71b2f8"},
  };
  const std::string key(64, 'a'), hash(64, 'b');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string digest = host::segmentsDigest(c.segments);
    EXPECT_EQ(digest, c.digest);
    const std::string run = "kobi run 1\n" + key + "\nAnn\n812\n9000\n" + hash + "\n";
    EXPECT_EQ(host::signedRunText(key, "Ann", 812, 9000, hash, digest),
              c.digest.empty() ? run : run + "segments " + c.digest + "\n");
  }
}
