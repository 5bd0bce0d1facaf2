// The desktop's Ed25519 keys: the pair a seed gives is the one RFC 8032 lists for it (the web page's
// tweetnacl gives the same, tests/web/page/recovery.test.js), so a recovery code brings a player
// from either host to the other; and a pair it makes signs as its seed's pair does.
#include <gtest/gtest.h>

#include "desktop_platform.h"

TEST(DesktopKeys, ASeedGivesTheKeyPairOfRfc8032) {
  desktop::DesktopPlatform platform;
  struct Case {
    const char* seed;
    const char* key;
  } cases[] = {
      // RFC 8032, 7.1, TEST 1 and TEST 2.
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"},
  };
  for (const Case& c : cases) {
    std::string key, secret;
    ASSERT_TRUE(platform.keyPairFromSeed(c.seed, key, secret)) << c.seed;
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(secret, std::string(c.seed) + c.key) << "a secret key is its seed and its public key";
  }
  std::string key, secret;
  EXPECT_FALSE(platform.keyPairFromSeed("9d61", key, secret));
  EXPECT_FALSE(platform.keyPairFromSeed(std::string(64, 'x'), key, secret));
}

TEST(DesktopKeys, AMadePairComesBackWholeFromItsSeed) {
  desktop::DesktopPlatform platform;
  std::string key, secret, again, againSecret;
  ASSERT_TRUE(platform.makeKeyPair(key, secret));
  ASSERT_TRUE(platform.keyPairFromSeed(secret.substr(0, 64), again, againSecret));
  EXPECT_EQ(again, key);
  EXPECT_EQ(platform.sign(againSecret, "kobi"), platform.sign(secret, "kobi"));
}
