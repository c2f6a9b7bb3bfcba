/*
 * Works out what a collectible's awakenings cost and undoes them. Both requests build the same
 * Plan, which only reads, so the preview shows the refund that the reset then grants. The reset
 * charges the diamonds first, gives back the refund, takes off the equipment, and then lowers the
 * awakening and closes skills.
 */
#include "protocol/character_item/sub_char.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"

// A collectible goes back to the awakening it came with, for diamonds: what the awakening took comes back, and
// what it wore goes to the bag.
namespace kest::server {
namespace {

template <class T>
T At(const List<T>& values, int index) {
  // An index outside the list gives an empty value, so a grade without a cost adds 0.
  return values.HasIndex(index) ? values[index] : T{};
}

struct Reset {
  Ref<CharProto> character;
  int baseAwakening = 0;
  List<Ref<RwdItemProto>> refund;
};

Reset Plan(const Reading& call, int charId) {
  const auto character = NeedChar(call, charId);
  const auto row = call.tables.Character()[charId];
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::KTR_INVALID_CHAR_TYPE);
  Reset plan{character, row->BaseAwakenLv, {}};

  const int grade = row->Grade - 1;
  std::int64_t gold = 0;
  int pieces = 0;
  // A step is stored under the level it starts from: with a base of 1 and an awakening of 4, rows
  // 1, 2 and 3 are added up.
  for (int level = plan.baseAwakening; level < character->awaken_lv; ++level) {
    const auto step = call.tables.AwakenLv()[level];
    if (!step) continue;
    gold += At(step->Gold, grade);
    pieces += At(step->ItemPieceChar, grade);
  }
  // The piece is found by the character it is mixed into. Without such a row no pieces come back,
  // but the gold still does.
  const auto piece = call.tables.ItemPieceChar().Find([&](const auto& one) { return one->MixResult == charId; });
  if (piece && pieces > 0) plan.refund.push_back(Share(RwdItemProto{RwdType::CharPiece, piece->Id, pieces}));
  if (gold > 0) plan.refund.push_back(Share(RwdItemProto{RwdType::GoldFree, 0, gold}));
  return plan;
}

bool CanReset(const Reset& plan) { return plan.character->awaken_lv > plan.baseAwakening; }

// The skills that a higher awakening opened close again.
void CloseSkills(const Reading& call, CharProto& character) {
  const auto set = call.tables.SklSet()[call.tables.Character()[character.char_id]->SklActSet];
  if (!set) return;
  for (int i = 0; i < set->SklAct.Count(); ++i) {
    // A skill without an opening awakening in the table stays. One that opens at 3 closes for a
    // character now at 2.
    if (!set->CharSubOpenAwakenLv.HasIndex(i) || character.awaken_lv >= set->CharSubOpenAwakenLv[i]) continue;
    const int skill = set->SklAct[i];
    character.act_skill_list.Remove(FindBy(character.act_skill_list, &ActiveSkillProto::skill_id, skill));
    character.act_skill_set_normal.Remove(skill);
  }
}

}  // namespace

KEST_HANDLE(CharSubResetPreviewReq) {
  const Reset plan = Plan(call, req.char_id);
  res.can_reset = CanReset(plan);
  if (res.can_reset) res.item_list = plan.refund;
}

KEST_HANDLE(CharSubResetReq) {
  const Reset plan = Plan(call, req.char_id);
  Require(CanReset(plan), KTResult::BadParameter);
  Charge(call, CostType::DiaFreeFirst, call.constants.CharResetCostDia);
  for (const auto& item : plan.refund) Grant(call, item->rwd_type, item->meta_id, item->count);
  // Walks a copy of the list, so that taking equipment off cannot disturb the loop.
  for (const auto& worn : List<Ref<CharEquipProto>>(plan.character->char_equip)) {
    const auto equip = NeedEquip(call, worn->equip_idx);
    TakeOff(call, equip);
    res.unequip_item_list.push_back(equip);
  }
  // Must come before CloseSkills, which compares each skill with the awakening the character has
  // now.
  plan.character->awaken_lv = plan.baseAwakening;
  CloseSkills(call, *plan.character);
  RefreshCharacters(call);
  res.sub_char_info = plan.character;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
