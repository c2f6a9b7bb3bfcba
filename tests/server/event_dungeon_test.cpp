/*
 * Sends event dungeon requests as the demo player and checks how stages open, how tries are
 * counted and when the dungeon is shut. SetUp logs in and copies the character ids of her normal
 * party, which go with each battle request. Progress asks the server afresh on each call, so a
 * check made after a fight or a move of the clock sees what the server answers at that point.
 */
#include "protocol/shop_event/event_dungeon.h"
#include "server/server_rules/characters.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

constexpr int kMenu = 1;
constexpr int kFirstStage = 1;
constexpr int kSecondStage = 2;
constexpr int kDailyTries = 5;

// The sample clock stands half a day before the dungeon closes.
class EventDungeonHandlers : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([&](server::Call& call) {
      for (const auto& member : PartyOf(call, PartyType::PARTY_NORMAL)) party.push_back(member->char_id);
    });
  }

  Ref<EventDungeonBattleStartRes> Fight(int stage) { return Ok(EventDungeonBattleStartReq{stage, party}); }
  Ref<EventDungeonGrpProto> Progress() {
    const auto groups = Ok(EventDungeonInfoReq{kMenu})->event_dungeon_grp_list;
    return groups.empty() ? nullptr : groups[0];
  }

  List<int> party;
};

TEST_F(EventDungeonHandlers, StagesFallInOrderEachTryCountsAndAWinPays) {
  EXPECT_EQ(Progress()->complete_step, 0) << "a group never entered is listed";
  EXPECT_FALSE(Ok(EventDungeonBattleInfoReq{kSecondStage})->enemy_list.empty()) << "a later stage may be looked at";
  EXPECT_EQ(Send(EventDungeonBattleStartReq{kSecondStage, party}).result, KTResult::BadMetaId);

  const auto won = Fight(kFirstStage);
  ASSERT_EQ(won->battle_start->battle_result, BattleResult::WIN);
  EXPECT_FALSE(won->item_change_list.empty());
  EXPECT_FALSE(won->level_change_list.empty());
  ASSERT_EQ(won->event_dungeon_change_list.Count(), 1);
  EXPECT_EQ(won->event_dungeon_change_list[0]->grp_change->complete_step, 1);
  EXPECT_EQ(Progress()->use_count, 1);

  // The win above was try 1, so this runs tries 2 to 5. Stage 2 is open by now, so its refusal is
  // about the count, which the stages of a group share.
  for (int tries = 2; tries <= kDailyTries; ++tries) Fight(kFirstStage);
  EXPECT_EQ(Send(EventDungeonBattleStartReq{kSecondStage, party}).result, KTResult::BadCount);
  EXPECT_EQ(Progress()->complete_step, 1) << "a replay keeps the progress";
}

TEST_F(EventDungeonHandlers, ANewDayGivesTheTriesBackAndTheDungeonClosesBeforeItsEvent) {
  // Counted from the sample clock, the three moves land at -1, -0.5 and +0.5 days: a try made
  // early, a look past midnight, then the moment of closing.
  PassSeconds(-server::kSecondsPerDay);
  Fight(kFirstStage);
  PassSeconds(server::kSecondsPerDay / 2);
  EXPECT_EQ(Progress()->use_count, 0) << "midnight has passed";
  EXPECT_EQ(Progress()->complete_step, 1);

  PassSeconds(server::kSecondsPerDay);
  EXPECT_EQ(Send(EventDungeonInfoReq{kMenu}).result, KTResult::BadTime);
  EXPECT_EQ(Send(EventDungeonBattleInfoReq{kFirstStage}).result, KTResult::BadTime);
  EXPECT_EQ(Send(EventDungeonBattleStartReq{kFirstStage, party}).result, KTResult::BadTime);
}

}  // namespace
}  // namespace kest::test
