/*
 * Raises a sub-character in two ways: by awakening, paid in gold and the character's own pieces,
 * and by attribute enchant levels, paid in gold and a material. Both upgrades find the character,
 * check the limits and work out the price, then take the payment, and only then change the
 * character and refresh. The preview and the real awakening share Awakened, so that both start
 * from the same next state.
 */
#include "protocol/character_item/sub_char.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"

// Awakening a sub-character and enchanting its attribute, for what the tables ask.
namespace kest::server {
namespace {

// Checks the table row and its type before looking up the character itself. The upgrade handlers
// write their changes through the Ref returned here.
Ref<CharProto> NeedSubChar(const Reading& call, int charId) {
  const auto row = Need(call.tables.Character()[charId], KTResult::BadCharMetaId);
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::BadCharMetaId);
  return NeedChar(call, charId);
}

// The grade indexes the cost lists from 0.
template <class T>
T AtGrade(const List<T>& costs, const KeTableCharacterData& row) {
  // Grade 1 reads entry 0. Grade 0 gives -1 and is refused as bad table data, as is a grade beyond
  // the list.
  const int index = static_cast<int>(row.Grade) - 1;
  Require(costs.HasIndex(index), KTResult::BadMetaData);
  return costs[index];
}

Ref<CharSubParamInfoProto> Preview(const CharParamProto& next) {
  return Share(CharSubParamInfoProto{.next_battle_point = static_cast<float>(next.battle_point),
                                     .next_life = next.life,
                                     .next_mana = next.mana,
                                     .next_atk = next.atk,
                                     .next_cri = next.cri,
                                     .next_hit = next.hit,
                                     .next_avo = next.avo,
                                     .next_phy_def = next.phy_def,
                                     .next_mag_def = next.mag_def});
}

// Each awakening begins the stars anew.
CharProto Awakened(const CharProto& character) {
  // Works on a copy, so that a preview leaves the character untouched; the upgrade writes the copy
  // back. Awakening 2 with full stars becomes awakening 3 with none.
  CharProto next = character;
  ++next.awaken_lv;
  next.star_lv = 0;
  next.star_exp = 0;
  return next;
}

}  // namespace

// At the top there is nothing to preview, and the answer says so by leaving it out.
KEST_HANDLE(CharSubAwakenInfoReq) {
  const auto character = NeedSubChar(call, req.char_id);
  if (character->awaken_lv >= call.constants.AwakenLvMax) return;
  res.char_sub_param_info = Preview(*PreviewParams(call, Awakened(*character)));
}

KEST_HANDLE(CharSubAwakenUpgradeReq) {
  const auto character = NeedSubChar(call, req.char_id);
  const auto row = call.tables.Character()[req.char_id];
  Require(character->awaken_lv < call.constants.AwakenLvMax, KTResult::BadAwakenLv);
  Require(character->star_lv >= call.constants.StarLvMax, KTResult::BadLevel);
  const auto piece = call.tables.ItemPieceChar().Find([&](const auto& each) { return each->MixResult == req.char_id; });
  Require(piece && piece->Id == req.char_piece_id, KTResult::BadCharPieceMetaId);
  // The row is that of the level she leaves, not the one she reaches: going from 2 to 3 pays row
  // 2.
  const auto step = Need(call.tables.AwakenLv()[character->awaken_lv], KTResult::BadMetaData);
  const int pieces = AtGrade(step->ItemPieceChar, *row);
  const std::int64_t gold = AtGrade(step->Gold, *row);
  // Pieces and gold are both checked before either is taken, so that a lack of gold does not cost
  // the pieces.
  Require(CountOf(call, RwdType::CharPiece, piece->Id) >= pieces, KTResult::NeedCharPiece);
  Require(CountOf(call, RwdType::GoldFree) >= gold, KTResult::NeedGold);
  Spend(call, RwdType::CharPiece, piece->Id, pieces);
  Charge(call, CostType::Gold, gold);
  *character = Awakened(*character);
  // Awakened leaves this field alone, so the highest level reached is brought up to date here.
  character->awaken_lv_max = std::max(character->awaken_lv_max, character->awaken_lv);
  RefreshCharacters(call);
  call.Raise(Progress{.type = AchieveMissionType::AMT_CHAR_SUB_AWAKEN_COUNT});
  res.sub_char_info = character;
  res.change_list = call.TakeChanges();
}

// Several levels at once, each paid as its row says, never past the player's level.
KEST_HANDLE(CharSubAttrEnchantReq) {
  const auto character = NeedSubChar(call, req.char_id);
  const auto attr = Need(call.tables.Attr()[call.tables.Character()[req.char_id]->Attr], KTResult::BadMetaData);
  const int top = call.tables.AttrEnct().Count();
  // Subtracting keeps a huge count from overflowing the sum below. With 10 rows and level 3,
  // counts from 1 to 7 pass.
  Require(req.upgrade_count >= 1 && req.upgrade_count <= top - character->attr_enchant_lv, KTResult::BadParameter);
  const int target = character->attr_enchant_lv + req.upgrade_count;
  Require(target <= call.user.lv, KTResult::BadLevel);
  std::int64_t gold = 0;
  std::int64_t material = 0;
  // Each row is that of the level reached: two levels from 3 pay rows 4 and 5. A missing row
  // refuses the request before anything is charged.
  for (int level = character->attr_enchant_lv + 1; level <= target; ++level) {
    const auto step = Need(call.tables.AttrEnct()[level], KTResult::BadMetaData);
    gold += step->ReqGold;
    material += step->ReqMatCnt;
  }
  Charge(call, CostType::Gold, gold);
  Charge(call, CostType::Material, material, attr->AttrEnctReqMatId);
  character->attr_enchant_lv = target;
  RefreshCharacters(call);
  res.char_info = character;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
