/*
 * Checks the two ways of strengthening a sub-character, awakening and attribute enchanting,
 * against the costs in the tables. The fixture logs in while it is constructed and keeps the
 * characters from that reply as the state before any upgrade. Tests note what is held, send the
 * request, and compare the new holdings with the table rows. Refusals follow, set up by editing
 * the server's copy of the character or the player, and a new login shows what was kept.
 */
#include "protocol/character_item/sub_char.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "protocol/core/login.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"

namespace kest::test {
namespace {

using server::Call;

// The demo's first sub-character has all her stars and has not awakened yet.
class ServerAwakening : public ServerTest {
 protected:
  ServerAwakening() {
    const auto login = LogInDemo();
    sub = login->sub_char_info.front();
    main = login->main_char_info;
    // Pieces are tied to a character by MixResult, so the search goes from her id back to the
    // piece. The row found is used unchecked: the table must have one for her.
    piece = Tables().ItemPieceChar().Find([&](const auto& row) { return row->MixResult == sub->char_id; })->Id;
  }

  // A plain function pointer takes lambdas without captures, which is why Call is passed along,
  // and lets a table of cases use nullptr for no edit.
  void EditSub(void (*edit)(Call&, CharProto&)) {
    Game().Edit([&](Call& call) { edit(call, *server::NeedChar(call, sub->char_id)); });
  }
  // Counts from 1, while the cost lists count from 0, hence Grade() - 1 where they are read: grade
  // 3 pays entry 2.
  int Grade() { return Tables().Character()[sub->char_id]->Grade; }

  Ref<CharProto> sub;
  Ref<CharProto> main;
  int piece = 0;
};

TEST_F(ServerAwakening, PaysWhatTheGradeAsksStartsTheStarsAnewAndKeepsToThePreview) {
  ASSERT_EQ(sub->star_lv, Tables().GameConstant()->StarLvMax);
  const int level = sub->awaken_lv;
  // The row of the present level holds the price of leaving it, so it is looked up before the
  // upgrade.
  const auto step = Tables().AwakenLv()[level];
  const auto preview = Ok(CharSubAwakenInfoReq{sub->char_id})->char_sub_param_info;
  ASSERT_TRUE(preview);
  EXPECT_GT(preview->next_battle_point, sub->char_param->battle_point);
  const auto pieces = Held(RwdType::CharPiece, piece);
  const auto gold = Held(RwdType::GoldFree);

  const auto res = Ok(CharSubAwakenUpgradeReq{.char_id = sub->char_id, .char_piece_id = piece});
  EXPECT_EQ(res->sub_char_info->awaken_lv, level + 1);
  EXPECT_EQ(res->sub_char_info->star_lv, 0);
  EXPECT_EQ(res->sub_char_info->char_param->battle_point, static_cast<std::int64_t>(preview->next_battle_point));
  EXPECT_EQ(Held(RwdType::CharPiece, piece), pieces - step->ItemPieceChar[Grade() - 1]);
  EXPECT_EQ(Held(RwdType::GoldFree), gold - step->Gold[Grade() - 1]);
  EXPECT_FALSE(res->change_list.empty());

  // The skills that the new level opens come with it.
  const auto set = Tables().SklSet()[Tables().Character()[sub->char_id]->SklActSet];
  for (int i = 0; i < set->SklAct.Count(); ++i) {
    // The list of opening levels may be shorter than the list of skills, so the index is checked
    // first; skills without an entry are passed over.
    if (set->CharSubOpenAwakenLv.HasIndex(i) && set->CharSubOpenAwakenLv[i] == level + 1) {
      EXPECT_TRUE(FindBy(res->sub_char_info->act_skill_list, &ActiveSkillProto::skill_id, set->SklAct[i]));
    }
  }
  EXPECT_EQ(Relogin()->sub_char_info.front()->awaken_lv, level + 1);
}

TEST_F(ServerAwakening, RefusesWhatTheWindowWouldNotSendAndChargesNothing) {
  const auto gold = Held(RwdType::GoldFree);
  const auto pieces = Held(RwdType::CharPiece, piece);
  // One case differs from a valid request in one respect, so its result code points to that rule.
  const struct {
    const char* what;
    void (*edit)(Call&, CharProto&);
    int charId;
    int pieceId;
    KTResult result;
  } kRefused[] = {
      {"a star short", [](Call&, CharProto& c) { --c.star_lv; }, sub->char_id, piece, KTResult::BadLevel},
      {"another's pieces", nullptr, sub->char_id, piece + 1, KTResult::BadCharPieceMetaId},
      {"the daughter", nullptr, main->char_id, piece, KTResult::BadCharMetaId},
      {"fully awakened", [](Call& call, CharProto& c) { c.awaken_lv = call.constants.AwakenLvMax; }, sub->char_id,
       piece, KTResult::BadAwakenLv},
      {"without gold", [](Call& call, CharProto&) { call.user.gold_free = 0; }, sub->char_id, piece,
       KTResult::NeedGold},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    // Taken before the edit and put back after the request; otherwise a missing star or the top
    // level would carry over and spoil the next case.
    const auto before = Relogin()->sub_char_info.front();
    if (refused.edit) EditSub(refused.edit);
    EXPECT_EQ(Send(CharSubAwakenUpgradeReq{.char_id = refused.charId, .char_piece_id = refused.pieceId}).result,
              refused.result);
    Game().Edit([&](Call& call) {
      *server::NeedChar(call, sub->char_id) = *before;
      call.user.gold_free = gold;
    });
  }
  // The loop never puts pieces back, so an equal count shows that no refused request took them.
  EXPECT_EQ(Held(RwdType::CharPiece, piece), pieces);
  EXPECT_EQ(Held(RwdType::GoldFree), gold);

  // At the top there is nothing to preview.
  EditSub([](Call& call, CharProto& c) { c.awaken_lv = call.constants.AwakenLvMax; });
  EXPECT_FALSE(Ok(CharSubAwakenInfoReq{sub->char_id})->char_sub_param_info);
}

TEST_F(ServerAwakening, AnAttributeEnchantPaysEveryLevelAndAddsItsResistance) {
  // The attribute's row names the material to pay with and the resistance that one level adds.
  const auto attr = Tables().Attr()[Tables().Character()[sub->char_id]->Attr];
  const auto gold = Held(RwdType::GoldFree);
  const auto material = Held(RwdType::Material, attr->AttrEnctReqMatId);
  const float resistance = sub->char_param->attr_res;

  const auto res = Ok(CharSubAttrEnchantReq{.char_id = sub->char_id, .upgrade_count = 3});
  EXPECT_EQ(res->char_info->attr_enchant_lv, 3);
  // Compared as floats, since three separate additions may round differently from one
  // multiplication.
  EXPECT_FLOAT_EQ(res->char_info->char_param->attr_res, resistance + 3.f * attr->AddStat);
  std::int64_t goldCost = 0;
  std::int64_t materialCost = 0;
  // An upgrade by three from level 0 pays rows 1, 2 and 3 together, not just the row it ends on.
  for (int level = 1; level <= 3; ++level) {
    goldCost += Tables().AttrEnct()[level]->ReqGold;
    materialCost += Tables().AttrEnct()[level]->ReqMatCnt;
  }
  EXPECT_EQ(Held(RwdType::GoldFree), gold - goldCost);
  EXPECT_EQ(Held(RwdType::Material, attr->AttrEnctReqMatId), material - materialCost);

  // She stands at level 3 by now, so top - 2 more aims at top + 1: with 50 rows, 3 + 48 is 51, one
  // beyond the table.
  const int top = Tables().AttrEnct().Count();
  const struct {
    const char* what;
    int count;
    int playerLevel;
    KTResult result;
  } kRefused[] = {
      {"no level", 0, 45, KTResult::BadParameter},
      {"past the last row", top - 2, 45, KTResult::BadParameter},
      {"past her level", 2, 4, KTResult::BadLevel},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    // In the last case she would go from 3 to 5 with the player at level 4, which is refused: the
    // enchant may not pass the player's level.
    Game().Edit([&](Call& call) { call.user.lv = refused.playerLevel; });
    EXPECT_EQ(Send(CharSubAttrEnchantReq{.char_id = sub->char_id, .upgrade_count = refused.count}).result,
              refused.result);
  }
  // Short of the material by one.
  Game().Edit([&](Call& call) {
    // The last case left the player at level 4, so the level is raised again to leave the material
    // as the obstacle.
    call.user.lv = 45;
    // Leaves one less than level 4 asks. With 100 held and 10 needed, 91 are spent and 9 remain.
    server::Spend(call, RwdType::Material, attr->AttrEnctReqMatId,
                  material - materialCost - Tables().AttrEnct()[4]->ReqMatCnt + 1);
  });
  EXPECT_NE(Send(CharSubAttrEnchantReq{.char_id = sub->char_id, .upgrade_count = 1}).result, KTResult::KTR_SUCCESS);
  // Still the three levels paid for at first; none of the refused requests added to them.
  EXPECT_EQ(Relogin()->sub_char_info.front()->attr_enchant_lv, 3);
}

}  // namespace
}  // namespace kest::test
