/*
 * Checks how the demo account's characters grow on the server: the daughter's jobs and education,
 * the reset of a hero, and the rolling of a relation. The fixture keeps the login answer, which
 * later serves as the starting point to compare with. Tests send requests, then compare balances
 * and table rows with the result, and some log in again to see that the change lasted. Where a
 * rule depends on a state the demo is not in, the test edits the account directly between two
 * requests.
 */
#include "protocol/character_item/job.h"
#include "protocol/character_item/main_char.h"
#include "protocol/character_item/relation.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "protocol/core/item.h"
#include "protocol/core/login.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"

namespace kest::test {
namespace {

using server::Call;

class ServerGrowth : public ServerTest {
 protected:
  ServerGrowth() { login = LogInDemo(); }

  // Free and paid diamonds are added up, so a price check holds whichever of the two the server
  // takes them from.
  std::int64_t Diamonds() { return Held(RwdType::DiaFree) + Held(RwdType::DiaPaid); }
  // The job id at a step of a job type's path, counted from 0. Type 2 goes with the archer here
  // and type 3 with the magician.
  int Chain(int jobType, int step) { return Tables().JobType()[jobType]->Job[step]; }

  Ref<UserLoginRes> login;
};

// The demo's daughter is a swordsman at the top of her chain; the archer's path is open at its start.
TEST_F(ServerGrowth, JobsOpenForTheirPriceSwitchAndAdvanceOnlyWhenSheIsReady) {
  const int price = Tables().Job()[Chain(3, 0)]->ReqDia;
  const auto diamonds = Diamonds();
  EXPECT_EQ(Ok(CharMainJobOpenReq{JobType::JT_MAGICIAN})->job_info->job, Chain(3, 0));
  EXPECT_EQ(Diamonds(), diamonds - price);
  EXPECT_EQ(Send(CharMainJobOpenReq{JobType::JT_MAGICIAN}).result, KTResult::KTR_ALREADY_EXIST_CHAR);
  EXPECT_EQ(Send(CharMainJobOpenReq{JobType::JT_GUARD}).result, KTResult::KTR_INVALID_JOB_TYPE);

  // Only the current job type advances.
  EXPECT_EQ(Send(CharMainJobUpgradeReq{Chain(2, 1)}).result, KTResult::BadParameter);
  const auto switched = Ok(CharMainJobSwitchReq{JobType::JT_ARCHER, false});
  EXPECT_EQ(switched->main_job_type, JobType::JT_ARCHER);
  // The character she switched away from must be gone from the parties sent back.
  for (const auto& party : switched->party_info) {
    EXPECT_FALSE(party->char_id_list.Contains(switched->before_char_info->char_id));
  }
  EXPECT_EQ(Send(CharMainJobSwitchReq{JobType::JT_ARCHER, false}).result, KTResult::BadParameter);

  // Two steps at once, and a step her education does not reach yet, are refused.
  EXPECT_EQ(Send(CharMainJobUpgradeReq{Chain(2, 2)}).result, KTResult::BadParameter);
  // The same step is asked for twice, with harmony at 0 and then at 5, so education alone decides
  // between refusal and success.
  Game().Edit([](Call& call) { call.account.edu_info->harmony = 0; });
  EXPECT_EQ(Send(CharMainJobUpgradeReq{Chain(2, 1)}).result, KTResult::BadParameter);
  Game().Edit([](Call& call) { call.account.edu_info->harmony = 5; });
  EXPECT_EQ(Ok(CharMainJobUpgradeReq{Chain(2, 1)})->job_info->job, Chain(2, 1));
  EXPECT_EQ(Relogin()->user_info->main_job_type, JobType::JT_ARCHER);
}

TEST_F(ServerGrowth, AnEducationLevelCostsWhatItsRowSaysUpToTheTop) {
  const int material = Tables().Education()[1]->ItemMat;
  const int level = login->edu_info->affection;
  const auto owned = Held(RwdType::Material, material);
  const auto res = Ok(EduUpgradeReq{EduType::Affection});
  EXPECT_EQ(res->edu_info->affection, level + 1);
  // The price stands in the row of the level being reached, not the one she has: going from 3 to 4
  // would cost the MatCount of row 4.
  EXPECT_EQ(Held(RwdType::Material, material), owned - Tables().EducationLevel()[level + 1]->MatCount);
  EXPECT_GT(res->char_info->char_param->battle_point, login->main_char_info->char_param->battle_point);

  // Levels are numbered from 1, so the row count is also the highest level, and one more would
  // need a row that does not exist.
  const int top = Tables().EducationLevel().Count();
  Game().Edit([top](Call& call) { call.account.edu_info->affection = top; });
  EXPECT_EQ(Send(EduUpgradeReq{EduType::Affection}).result, KTResult::BadCount);
  EXPECT_EQ(Send(EduUpgradeReq{EduType::Unknown}).result, KTResult::BadParameter);
  // Without the material, nothing is learnt.
  const int charm = Tables().Education()[2]->ItemMat;
  // Spends all that is held of the material, so that the next level cannot be paid for.
  Game().Edit([charm](Call& call) {
    server::Spend(call, RwdType::Material, charm, server::CountOf(call, RwdType::Material, charm));
    call.TakeChanges();
  });
  EXPECT_NE(Send(EduUpgradeReq{EduType::Charm}).result, KTResult::KTR_SUCCESS);
  EXPECT_EQ(Relogin()->edu_info->charm, login->edu_info->charm);
}

// A reset gives back exactly what its preview listed, once.
TEST_F(ServerGrowth, AResetGivesBackWhatItsPreviewShowed) {
  Ref<CharProto> hero;
  for (const auto& sub : login->sub_char_info) {
    // Only a hero awakened beyond its base level will do, as one still at its base may have
    // nothing to reset. With several, the last one is used.
    if (sub->awaken_lv > Tables().Character()[sub->char_id]->BaseAwakenLv) hero = sub;
  }
  ASSERT_TRUE(hero);
  const auto preview = Ok(CharSubResetPreviewReq{hero->char_id});
  ASSERT_TRUE(preview->can_reset);
  ASSERT_FALSE(preview->item_list.empty());
  List<std::int64_t> before;
  // These amounts must be read before the reset and share their index with the preview's list. An
  // item held 5 times and listed with 30 must then stand at 35, which also means that an item may
  // be listed only once.
  for (const auto& item : preview->item_list) before.push_back(Held(item->rwd_type, item->meta_id));
  const auto diamonds = Diamonds();

  const auto res = Ok(CharSubResetReq{hero->char_id});
  EXPECT_EQ(res->sub_char_info->awaken_lv, Tables().Character()[hero->char_id]->BaseAwakenLv);
  EXPECT_EQ(Diamonds(), diamonds - Tables().GameConstant()->CharResetCostDia);
  for (int i = 0; i < preview->item_list.Count(); ++i) {
    const auto& item = preview->item_list[i];
    EXPECT_EQ(Held(item->rwd_type, item->meta_id), before[i] + item->count);
  }
  EXPECT_TRUE(res->sub_char_info->char_equip.empty());
  // Pieces taken off the hero come back with a wearer of 0, which means that nobody wears them.
  for (const auto& taken : res->unequip_item_list) EXPECT_EQ(taken->equip_char_id, 0);

  // Back at its base level, the hero has nothing more to return, so a second reset is refused and
  // cannot pay out again.
  EXPECT_FALSE(Ok(CharSubResetPreviewReq{hero->char_id})->can_reset);
  EXPECT_EQ(Send(CharSubResetReq{hero->char_id}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(CharSubResetReq{login->main_char_info->char_id}).result, KTResult::KTR_INVALID_CHAR_TYPE);
}

TEST_F(ServerGrowth, ARelationRollsAgainWithinItsBoundsForDiamonds) {
  const auto& first = login->relation_list.front();
  const auto row = Tables().Relation()[first->relation_id];
  const auto diamonds = Diamonds();
  const auto res = Ok(RelationResetReq{first->relation_id});
  EXPECT_EQ(Diamonds(), diamonds - Tables().GameConstant()->RelationResetCostDia);
  ASSERT_EQ(res->relation_change_list.Count(), 1);
  // The new value is random, so it is only held to the bounds of its row. The later login must
  // show exactly this number, at the front of the list as before.
  const float rolled = res->relation_change_list[0]->relation_change_reset->all_char_stat_val;
  EXPECT_GE(rolled, row->AllCharStatValMin);
  EXPECT_LE(rolled, row->AllCharStatValMax);
  EXPECT_EQ(Relogin()->relation_list.front()->all_char_stat_val, rolled);

  // One that has not been activated has nothing to roll.
  const auto last = Tables().Relation().Get(Tables().Relation().Count() - 1);
  EXPECT_EQ(Send(RelationResetReq{last->Id}).result, KTResult::BadParameter);
}

}  // namespace
}  // namespace kest::test
