/*
 * Sends the solo party raid requests to a server with the demo account logged in: the fixture
 * collects the character ids of the normal party, and the test follows the ticket count across an
 * accepted start and a refused one.
 */
#include "protocol/battle_guild/party_raid.h"

#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

constexpr int kEasiestRaid = 1;

class PartyRaidHandlers : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([&](server::Call& call) {
      for (const auto& member : PartyOf(call, PartyType::PARTY_NORMAL)) party.push_back(member->char_id);
    });
  }
  int Tickets() {
    int count = 0;
    Game().Edit([&](server::Call& call) { count = TokenCount(call, TokenType::PartyRaid); });
    return count;
  }
  List<int> party;
};

TEST_F(PartyRaidHandlers, AFightAloneTakesATicketAndNeedsThePower) {
  EXPECT_FALSE(Ok(PartyRaidBattleInfoReq{kEasiestRaid})->enemy_list.empty());
  EXPECT_EQ(Send(PartyRaidBattleInfoReq{999}).result, KTResult::BadMetaId);

  const int tickets = Tickets();
  const auto res = Ok(PartyRaidSoloBattleStartReq{kEasiestRaid, party});
  // The outcome stands in the response twice, and both must agree.
  EXPECT_EQ(res->game_result, res->battle_start->battle_result);
  EXPECT_EQ(Tickets(), tickets - 1);
  const int strongest = party[0];
  EXPECT_EQ(Send(PartyRaidSoloBattleStartReq{5, {strongest}}).result, KTResult::BadCount) << "too weak alone";
  // Still the count left by the accepted start, so the refused one took no ticket.
  EXPECT_EQ(Tickets(), tickets - 1);
}

}  // namespace
}  // namespace kest::test
