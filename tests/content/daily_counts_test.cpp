#include <algorithm>
#include <vector>

#include "data/user_data.h"
#include "engine/text/format.h"
#include "server/call.h"
#include "server/server_rules/holdings.h"
#include "shared_rules/daily_tickets.h"
#include "support/game_test.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

class DailyCounts : public GameTest {
 protected:
  // What she has left of a kind today, so that a count beside it reads "left/day".
  static int LeftOf(TokenType type, int vipLv) {
    return std::min(1, DailyTickets(KeTableManager::Instance(), type, vipLv));
  }
};

// Every window that shows a day's number of tickets shows the one the server refills by, at her VIP level; at VIP 4
// the boss's, the fast battle's and the gold exchange's number is more than the game's own constant.
TEST_F(DailyCounts, EveryWindowShowsTheDaysNumberOfTheSharedRule) {
  struct Window {
    const char* name;
    TokenType type;
    std::vector<const char*> taps;
  };
  const Window windows[] = {
      {"boss tickets", TokenType::Boss, {"OnBtnQuest", "BossRetry/Open"}},
      {"fast battle", TokenType::FastHunt, {"OnBtnBattle", "FastHunt"}},
      {"day dungeon", TokenType::DayDungeon, {"OnBtnQuest", "AttrDungeon/Open"}},
      {"defence", TokenType::DefenseWar, {"OnBtnQuest", "Defense/Open"}},
      {"party raid", TokenType::PartyRaid, {"OnBtnQuest", "PartyRaid/Open"}},
      {"gold exchange", TokenType::GoldBuy, {"OnBtnShop", "m_tgGoldExchangeShop"}},
  };
  bool loggedIn = false;
  for (const int vipLv : {0, 4}) {
    const Disposable atLogin = EditAtLogin([vipLv](server::Call& call) {
      call.account.notice = nullptr;
      call.user.vip_lv = vipLv;
      call.user.vip_exp = 0;
      for (const TokenType type : kDailyTicketTypes) {
        const int change = LeftOf(type, vipLv) - server::TokenCount(call, type);
        if (change > 0) server::GrantToken(call, type, change);
        if (change < 0) server::SpendToken(call, type, -change);
      }
      call.user.token_refresh_at = call.now;
      call.TakeChanges();
    });
    for (const Window& window : windows) {
      SCOPED_TRACE(Format("{0} at VIP {1}", window.name, vipLv));
      if (loggedIn) {
        Restart();
      } else {
        Login();
        loggedIn = true;
      }
      ASSERT_EQ(Data().User->VipLv.Value(), vipLv);
      for (const char* tap : window.taps) Tap(tap);
      const int daily = DailyTickets(KeTableManager::Instance(), window.type, vipLv);
      WaitForText(Format("{0}/{1}", LeftOf(window.type, vipLv), daily));
    }
    atLogin.Dispose();
  }
}

}  // namespace
}  // namespace kest::test
