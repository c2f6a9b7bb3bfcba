#include "protocol/character_item/equip_upgrade.h"
#include "server/handler.h"
#include "server/rules/characters.h"
#include "server/rules/holdings.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"

// Growing a piece for what the tables ask. The wearer's stats are worked out again after the handler.
namespace kest::server {
namespace {

Ref<CharProto> WearerOf(const Call& call, const EquipProto& equip) {
  return equip.equip_char_id != 0 ? FindChar(call, equip.equip_char_id) : nullptr;
}

// One entry of a price list: gold first, then the materials in the order given.
void ChargeSteps(Call& call, const List<int>& needs, std::initializer_list<int> materials) {
  if (needs.empty()) return;
  Charge(call, CostType::Gold, std::max(needs[0], 0));
  int slot = 1;
  for (const int material : materials) {
    if (slot < needs.Count() && needs[slot] > 0) Charge(call, CostType::Material, needs[slot], material);
    ++slot;
  }
}

}  // namespace

// Several levels at once, each paid for; never past the table or the player's level.
KEST_HANDLE(EquipEnchantReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  const int top = call.tables.ItemEquipEnct().Count();
  Require(req.enchant_count >= 1 && req.enchant_count <= top - equip->enchant, KTResult::BadParameter);
  const int target = equip->enchant + req.enchant_count;
  Require(target <= call.user.lv, KTResult::BadLevel);
  const auto& constants = call.constants;
  for (int level = equip->enchant + 1; level <= target; ++level) {
    const auto step = Need(call.tables.ItemEquipEnct()[level], KTResult::BadMetaData);
    ChargeSteps(call, step->EnctReq,
                {constants.ItemEqu_Enct_ItemMat1, constants.ItemEqu_Enct_ItemMat2, constants.ItemEqu_Enct_ItemMat3});
  }
  equip->enchant = target;
  ReportEquip(call, equip);
  res.equipProto = equip;
  res.char_info = WearerOf(call, *equip);
  res.change_list = call.TakeChanges();
}

// Only a piece worn by the main character, or by someone awakened far enough, can be reforged.
KEST_HANDLE(EquipReforgeReq) {
  constexpr int kReforgeStone = 90;
  const auto equip = NeedEquip(call, req.equip_idx);
  const auto wearer = Need(WearerOf(call, *equip), KTResult::BadEquipIdx);
  Require(JobOf(call, wearer->char_id) != 0 || wearer->awaken_lv >= call.constants.CharReforgeGrade,
          KTResult::BadAwakenLv);
  const int top = call.tables.ItemEquipReforge().Count();
  Require(req.reforge_count >= 1 && req.reforge_count <= top - equip->reforge, KTResult::BadParameter);
  const int target = equip->reforge + req.reforge_count;
  for (int level = equip->reforge + 1; level <= target; ++level) {
    ChargeSteps(call, Need(call.tables.ItemEquipReforge()[level], KTResult::BadMetaData)->ReforgeReq, {kReforgeStone});
  }
  equip->reforge = target;
  ReportEquip(call, equip);
  res.equip_info = equip;
  res.char_info = wearer;
  res.item_change_list = call.TakeChanges();
}

// One level of one blessing; the second also costs honour points.
KEST_HANDLE(EquipGodEnchantReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  int& level = req.is_god_1 ? equip->god_option_1 : equip->god_option_2;
  Require(level >= 0 && level < call.tables.ItemEquipGodEnct().Count(), KTResult::BadStep);
  const auto step = Need(call.tables.ItemEquipGodEnct()[level + 1], KTResult::BadMetaData);
  const int godPoint = call.tables.ItemMat().GetIdByType(ItemMatType::GOD_POINT);
  const int honorPoint = call.tables.ItemMat().GetIdByType(ItemMatType::HONOR_POINT);
  if (req.is_god_1) {
    ChargeSteps(call, step->GodOpt1Req, {godPoint});
  } else {
    ChargeSteps(call, step->GodOpt2Req, {godPoint, honorPoint});
  }
  ++level;
  ReportEquip(call, equip);
  res.equipProto = equip;
  res.char_info = WearerOf(call, *equip);
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
