// Credits paid coin packs once each: the waiting pack is cleared as soon as it is credited, or
// as soon as the store answers that it was not bought.
#include "store/CoinPurchases.h"

#include "screens/Screen.h"
#include "screens/ScreenCommon.h"
#include "rules/GameRules.h"

namespace {

// The coin counter of the screen showing now, so the credit is seen wherever it lands.
void show_balance(int coins) {
  if (auto* screen = dynamic_cast<Screen*>(engine::Director::get()->getRunningScreen()))
    screen->show_balance(coins);
}

// False when the answer names a pack ("coin_tag", in its dictionary or beside it) that is not
// `waiting`; an answer that names none is taken as the answer for the waiting pack.
bool names_pack(const engine::Dictionary& reply, const engine::Dictionary& data, int waiting) {
  for (const engine::Dictionary* where : {&reply, &data}) {
    auto tag = where->find("coin_tag");
    if (tag != where->end()) return tag->second == screen_common::number_text(waiting);
  }
  return true;
}

}  // namespace

int CoinPurchases::coins_for_pack(int pack) {
  return pack >= 1 && pack <= 4 ? rules::kCoinPacks[pack - 1] : 0;
}

void CoinPurchases::install() {
  engine::Director::get()->bridge().addCallback(group, "purchase_coins",
                                                [](const engine::Dictionary& data) { purchase_coins(data); });
}

int CoinPurchases::purchase_coins(const engine::Dictionary& data) {
  if (data.empty()) return 0;
  const engine::Dictionary reply = engine::Bridge::subDictionary(data, "coins_dictionary");
  auto status = reply.find("status");
  if (status == reply.end()) return 0;

  auto& settings = engine::Director::get()->settings();
  const int waiting = settings.getInt("coins_tag_add");
  // An answer about another pack than the one asked for last changes nothing.
  if (!names_pack(reply, data, waiting)) return 0;
  if (status->second != "1") {
    // Cancelled or refused: nothing waits any more, so a later success cannot pay for it.
    if (waiting != 0) {
      settings.setInt("coins_tag_add", 0);
      settings.flush();
    }
    return 0;
  }

  const int credit = coins_for_pack(waiting);
  // No pack waiting (already credited, or never asked for): a repeated answer pays nothing.
  if (credit == 0) return 0;
  settings.setInt("coins", screen_common::saturated_add(settings.getInt("coins"), credit));
  settings.setInt("coins_tag_add", 0);
  settings.flush();

  show_balance(settings.getInt("coins"));
  screen_common::play_effect("coins_deduction.mp3");
  return credit;
}
