// Credits paid coin packs: the host's "purchase_coins" replies are answered by one long-lived
// callback, so a pack is credited exactly once whichever screen shows when the reply arrives.
#pragma once

#include "engine/engine.h"

class CoinPurchases {
 public:
  /// The bridge group of the long-lived callback; no screen removes it.
  static constexpr const char* group = "CoinPurchases";

  /// Coins credited for pack 1 to 4 (5000, 15000, 40000, 125000); 0 for any other number.
  static int coins_for_pack(int pack);

  /// Registers the "purchase_coins" callback under `group` (at launch and before each request).
  static void install();

  /// Handles one reply: when "coins_dictionary" holds "status" = "1" and a pack waits in
  /// `coins_tag_add`, adds its coins, clears the request (0) and flushes; updates the coin counter
  /// of the screen showing. Any other status ends the wait. A reply whose "coin_tag" names
  /// another pack than the waiting one changes nothing. Returns the coins credited (0 when
  /// nothing was).
  static int purchase_coins(const engine::Dictionary& data);
};
