/*
 * Grows the characters of the demo account by training items, potions and the stat tree, and
 * checks what each costs, gives and refuses. The constructor logs in and picks the characters,
 * whose values stay those of the login and serve as the state before. Counts and stored characters
 * are read from the game again each time, so a test sees what a request really changed. Several
 * refusals depend on the requests sent before them in the same test.
 */
#include "protocol/character_item/stat_tree.h"
#include "protocol/character_item/sub_char_growth.h"
#include "protocol/character_item/sub_char_training.h"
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

// Material ids: the training item, the growth potion and what the stat tree takes besides gold.
constexpr int kApple = 47;
constexpr int kPotion = 38;
constexpr int kLeaf = 92;

class ServerCharGrowth : public ServerTest {
 protected:
  ServerCharGrowth() {
    const auto login = LogInDemo();
    main = login->main_char_info;
    for (const auto& character : login->sub_char_info) {
      // The first hero with the fewest stars is kept. The other pick is one star below the
      // maximum, so that a single step takes her to the top.
      if (!low || character->star_lv < low->star_lv) low = character;
      if (character->star_lv == Tables().GameConstant()->StarLvMax - 1) nearTop = character;
    }
  }

  std::int64_t Count(int material) {
    return Game().Read([material](server::Call& call) { return CountOf(call, RwdType::Material, material); });
  }
  // Reads the account at the time of the call, unlike low and nearTop, which keep the values of
  // the login.
  Ref<CharProto> Stored(int charId) {
    return Game().Read([charId](server::Call& call) { return Share(*server::NeedChar(call, charId)); });
  }

  Ref<CharProto> main;
  Ref<CharProto> low;
  Ref<CharProto> nearTop;
};

TEST_F(ServerCharGrowth, TrainingItemsGiveTheirExpAndStopBeingUsedAtTheTopStar) {
  // Both heroes must exist in the demo account, or the test stops here.
  ASSERT_TRUE(low && nearTop);
  const int perItem = Tables().ItemMat()[kApple]->Param[1];
  const int apples = Count(kApple);
  const auto info = Ok(CharSubStarInfoReq{.char_id = low->char_id});
  ASSERT_TRUE(info->char_sub_param_info);
  EXPECT_GT(info->char_sub_param_info->next_battle_point, static_cast<float>(low->char_param->battle_point));

  const auto res = Ok(CharSubStarAddReq{.char_id = low->char_id, .item_mat_id = kApple, .cnt = 2});
  EXPECT_EQ(Count(kApple), apples - 2);
  int gained = 0;
  int uses = 0;
  for (const auto& line : res->exp_change_list) {
    gained += line->exp_change;
    uses += line->use_cnt;
    // A line may give more than the item's plain exp, but never less, so the total is taken from
    // the lines and not worked out from the item.
    EXPECT_GE(line->exp_change, perItem * line->use_cnt);
  }
  EXPECT_EQ(uses, 2);
  EXPECT_EQ(Stored(low->char_id)->star_exp, low->star_exp + gained);
  EXPECT_EQ(res->sub_char_info->star_exp, low->star_exp + gained);

  // Far more than the last star needs: only what it takes is used, and the rest stays in the bag.
  const auto top = Ok(CharSubStarAddReq{.char_id = nearTop->char_id, .item_mat_id = kApple, .cnt = 150});
  EXPECT_EQ(top->star_lv, Tables().GameConstant()->StarLvMax);
  EXPECT_EQ(top->star_exp, 0);
  EXPECT_FALSE(top->char_sub_param_info);
  // Less than the 150 asked for has gone. At the top no exp is carried over, and there is no next
  // star to describe.
  EXPECT_GT(Count(kApple), apples - 2 - 150);
  EXPECT_GT(top->sub_char_info->char_param->battle_point, nearTop->char_param->battle_point);

  // The first row relies on the training above, which has just brought that hero to the top star.
  const struct {
    const char* what;
    int charId;
    int material;
    int count;
    KTResult result;
  } kRefused[] = {
      {"at the top star", nearTop->char_id, kApple, 1, KTResult::BadStep},
      {"no training item", low->char_id, kPotion, 1, KTResult::BadMaterialMetaId},
      {"none at all", low->char_id, kApple, 0, KTResult::BadCount},
      {"more than owned", low->char_id, kApple, 100000, KTResult::NeedMaterial},
      {"the daughter", main->char_id, kApple, 1, KTResult::KTR_INVALID_CHAR_TYPE},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(Send(CharSubStarAddReq{.char_id = refused.charId, .item_mat_id = refused.material, .cnt = refused.count})
                  .result,
              refused.result);
  }
}

TEST_F(ServerCharGrowth, PotionsRollWithinTheCapsAndABadRollWaitsToBeAccepted) {
  const auto info = Ok(CharSubGrowInfoReq{.char_id = low->char_id})->char_sub_growth_info;
  ASSERT_TRUE(info);
  EXPECT_GT(info->max_str, 0);
  const int potions = Count(kPotion);

  // A run goes on to the first bad roll, which waits for the player.
  const auto run = Ok(CharSubGrowAddReq{.item_mat_id = kPotion, .char_id = low->char_id, .bundle_add = true});
  // Without auto_accept a run may end after one potion only if that roll was bad.
  EXPECT_TRUE(run->bad_stat_generated || run->add_count > 1);
  // Here bad rolls are accepted as they come, so the run need not stop for the player.
  Ok(CharSubGrowAddReq{.item_mat_id = kPotion, .char_id = low->char_id, .bundle_add = true, .auto_accept = true});

  // One at a time, the changes are those of the roll, so a kept bad roll adds exactly them.
  bool sawBad = false;
  // Rolls are random, so up to 60 single potions are tried, and the test fails if none of them is
  // bad.
  for (int i = 0; i < 60 && !sawBad; ++i) {
    const auto res = Ok(CharSubGrowAddReq{.item_mat_id = kPotion, .char_id = low->char_id});
    EXPECT_EQ(res->add_count, 1);
    const auto growth = res->char_sub_growth_info;
    for (const float value : {growth->str, growth->dex, growth->wis, growth->vit}) {
      EXPECT_GE(value, 0);
      EXPECT_LE(value, growth->max_str);
    }
    sawBad = res->bad_stat_generated;
    if (!sawBad) continue;
    const float str = growth->str;
    const auto accepted = Ok(CharSubGrowBadStatAcceptReq{.char_id = low->char_id});
    // The answer to a bad roll shows the stats before it and the changes apart, and accepting adds
    // them once. A second accept finds nothing waiting.
    EXPECT_EQ(accepted->char_sub_growth_info->str, str + res->change_str);
    EXPECT_EQ(accepted->char_sub_growth_info->dex, growth->dex + res->change_dex);
    EXPECT_EQ(Send(CharSubGrowBadStatAcceptReq{.char_id = low->char_id}).result, KTResult::BadStep);
  }
  EXPECT_TRUE(sawBad);
  EXPECT_LT(Count(kPotion), potions);
  EXPECT_EQ(Send(CharSubGrowAddReq{.item_mat_id = kApple, .char_id = low->char_id}).result,
            KTResult::BadMaterialMetaId);
}

TEST_F(ServerCharGrowth, TheStatTreeTakesPointsGoldAndLeavesAndAResetGivesThemBack) {
  const auto node = Tables().StatTree()[1];
  // Read before the upgrade, so that the reset can be checked to return all of the gold.
  const auto before = Game().Read([](server::Call& call) { return call.user.gold_free; });
  const int leaves = Count(kLeaf);
  const auto res = Ok(StatTreeUpgradeReq{.char_id = main->char_id, .meta_id = 1});
  EXPECT_EQ(FindBy(res->char_info->stat_tree_list, &StatTreeProto::meta_id, 1)->lv, 1);
  EXPECT_EQ(Count(kLeaf), leaves - node->ReqItemCnt);
  EXPECT_GT(res->char_info->char_param->life, main->char_param->life);

  const struct {
    const char* what;
    int charId;
    int node;
    KTResult result;
  } kRefused[] = {
      {"before its prerequisite is full", main->char_id, 2, KTResult::BadStep},
      {"no such node", main->char_id, 999, KTResult::BadMetaId},
      {"a hero not awakened enough", low->char_id, 1, KTResult::BadStep},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(Send(StatTreeUpgradeReq{.char_id = refused.charId, .meta_id = refused.node}).result, refused.result);
  }

  // Read after the upgrade and just before the reset, so the difference is the price of the reset
  // alone. Diamonds are not given back, while leaves and gold are.
  const int dia = Game().Read([](server::Call& call) { return call.user.dia_free; });
  const auto reset = Ok(StatTreeResetReq{.char_id = main->char_id});
  EXPECT_TRUE(reset->char_info->stat_tree_list.empty());
  EXPECT_EQ(Count(kLeaf), leaves);
  EXPECT_EQ(Game().Read([](server::Call& call) { return call.user.gold_free; }), before);
  EXPECT_EQ(Game().Read([](server::Call& call) { return call.user.dia_free; }),
            dia - Tables().GameConstant()->StatTreeResetCostDia);
  // The tree is already empty, so there is nothing to reset and nothing to charge for.
  EXPECT_EQ(Send(StatTreeResetReq{.char_id = main->char_id}).result, KTResult::BadStep);
}

// Points are a budget: the job's allowance less what the nodes took.
TEST_F(ServerCharGrowth, TheTreeRefusesANodeWhenThePointsRunOut) {
  Game().Edit([](server::Call& call) {
    const int job = server::JobOf(call, server::MainChar(call)->char_id);
    const int points = call.tables.Job()[job]->StatTreePointMax;
    // Written straight into the account: a level equal to the job's whole allowance leaves no
    // points. It also meets node 2's prerequisite, so the refusal is BadCount and not the BadStep
    // of a closed node.
    server::MainChar(call)->stat_tree_list = {Share(StatTreeProto{.meta_id = 1, .lv = points})};
  });
  EXPECT_EQ(Send(StatTreeUpgradeReq{.char_id = main->char_id, .meta_id = 2}).result, KTResult::BadCount);
}

}  // namespace
}  // namespace kest::test
