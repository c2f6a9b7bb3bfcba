#include <utility>

#include "protocol/character_item/equipping.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/item_tables.h"

namespace kest::server {

namespace {

// Each upgrade that the new piece lacks moves over from the old one, which loses it: nothing is made twice.
void CarryUpgrades(EquipProto& from, EquipProto& to) {
  if (to.enchant == 0) to.enchant = std::exchange(from.enchant, 0);
  if (to.god_option_1 == 0) to.god_option_1 = std::exchange(from.god_option_1, 0);
  if (to.god_option_2 == 0) to.god_option_2 = std::exchange(from.god_option_2, 0);
  if (to.jewels.empty()) to.jewels = std::exchange(from.jewels, {});
}

}  // namespace

// What the slot held goes back into the bag; the wearer's stats are worked out again after the handler.
KEST_HANDLE(CharEquipReq) {
  const auto wearer = NeedChar(call, req.char_id);
  const auto equip = NeedEquip(call, req.equip_idx);
  const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
  Require(call.user.lv + call.constants.ItemEqu_ReqLv >= row->Lv, KTResult::BadLevel);
  const auto type = Need(call.tables.ItemEquipType()[row->Type], KTResult::BadMetaData);
  const auto worn = FindBy(wearer->char_equip, &CharEquipProto::slot, static_cast<EquipSlotType>(type->Slot));
  res.unequip_item = worn && worn->equip_idx != equip->equip_idx ? NeedEquip(call, worn->equip_idx) : nullptr;
  if (req.is_inherit && res.unequip_item) CarryUpgrades(*res.unequip_item, *equip);
  Wear(call, wearer, equip);
  res.char_info = wearer;
  res.equip_item = equip;
}

KEST_HANDLE(CharUnequipReq) {
  const auto wearer = NeedChar(call, req.char_id);
  const auto equip = NeedEquip(call, req.equip_idx);
  Require(equip->equip_char_id == wearer->char_id, KTResult::BadEquipIdx);
  RequireEquipRoom(call);
  TakeOff(call, equip);
  res.char_info = wearer;
  res.unequip_item = equip;
}

// Each piece goes into its own slot; what the slots held goes back into the bag. A piece that someone else wore is
// taken from them, as a single equip does.
KEST_HANDLE(CharAutoEquipReq) {
  const auto wearer = NeedChar(call, req.char_id);
  Require(!req.equip_idx_list.empty(), KTResult::BadParameter);
  for (const auto& idx : req.equip_idx_list) {
    const auto equip = NeedEquip(call, idx);
    Require(equip->equip_char_id != wearer->char_id, KTResult::BadEquipIdx);
    const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
    Require(call.user.lv + call.constants.ItemEqu_ReqLv >= row->Lv, KTResult::BadLevel);
    const auto type = Need(call.tables.ItemEquipType()[row->Type], KTResult::BadMetaData);
    const auto worn = FindBy(wearer->char_equip, &CharEquipProto::slot, static_cast<EquipSlotType>(type->Slot));
    if (worn) res.unequip_item_list.push_back(NeedEquip(call, worn->equip_idx));
    Wear(call, wearer, equip);
    res.equip_item_list.push_back(equip);
  }
  // A piece put on and replaced within the same request is worn after all.
  std::erase_if(res.unequip_item_list, [&](const auto& equip) { return equip->equip_char_id == wearer->char_id; });
  res.char_info = wearer;
}

KEST_HANDLE(CharAutoUnequipReq) {
  const auto wearer = NeedChar(call, req.char_id);
  Require(!wearer->char_equip.empty(), KTResult::BadParameter);
  RequireEquipRoom(call, static_cast<int>(wearer->char_equip.Count()));
  for (const auto& worn : List<Ref<CharEquipProto>>(wearer->char_equip)) {
    const auto equip = NeedEquip(call, worn->equip_idx);
    TakeOff(call, equip);
    res.unequip_item_list.push_back(equip);
  }
  res.char_info = wearer;
}

}  // namespace kest::server
