/*
 * Follows an arena opponent from her icon to the party popup and on to the detail window, and
 * compares both with the server's own record of that opponent. The fixture logs in and taps its
 * way to the arena first.
 */
#include "battle/party/battle_user_info.h"

#include <gmock/gmock.h>

#include "core/utils/number_extensions.h"
#include "protocol/battle_guild/arena.h"
#include "server/server_rules/neighbours.h"
#include "support/game_test.h"

namespace kest {
namespace {

class BattleUserInfo : public test::GameTest {
 protected:
  BattleUserInfo() {
    Login();
    Tap("OnBtnQuest");
    Tap("Pvp/Open");
    Wait("OnBtnBattleStart");
  }
};

TEST_F(BattleUserInfo, AnOpponentsPartyLeadsToHerCharacterBesideThePlayersPower) {
  Tap("m_trIconChar/Com_Icon_User");
  Wait("Popup_BattleUserInfo");
  const std::int64_t rival = Hooks().Last<PvpPartyInfoReq>()->target_user_idx;
  // The server's count of her party members decides the locks below: with 4 members, slots 4 and 5
  // are locked.
  const int filled =
      Server().game.Read([&](server::Call& call) { return server::NeedNeighbour(call, rival).party.Count(); });
  const auto slots = Wait("m_trDeckSlot")->Children();
  ASSERT_EQ(slots.Count(), 6);
  for (int i = 0; i < slots.Count(); ++i) EXPECT_EQ(slots[i]->Find("m_goIsLock")->IsActive(), i >= filled) << i;
  // An arena slot has no health bar.
  EXPECT_FALSE(Visible("m_hpSlider"));

  Tap("OnBtnDetail");
  Wait("m_goVSInfo");
  EXPECT_EQ(Hooks().Last<PvpPartyDetailReq>()->target_user_idx, rival);
  const std::int64_t theirs =
      Server().game.Read([&](server::Call& call) { return server::NeedNeighbour(call, rival).battle_point; });
  WaitForText(ToNumberString(theirs));
  EXPECT_FALSE(Visible("OnBtnHome"));
}

}  // namespace
}  // namespace kest
