#include "protocol/character_item/equipping.h"
#include "server/handler.h"
#include "server/rules/characters.h"
#include "server/rules/holdings.h"
#include "tables/catalogue/item_tables.h"

namespace kest::server {

// What the slot held goes back into the bag; the wearer's stats are worked out again after the handler.
KEST_HANDLE(CharEquipReq) {
  // TODO(KeUITooltip_ItemEquip_Inherit): pass the old piece's upgrades on when asked to.
  Require(!req.is_inherit, KTResult::BadParameter);
  const auto wearer = NeedChar(call, req.char_id);
  const auto equip = NeedEquip(call, req.equip_idx);
  const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
  Require(call.user.lv + call.constants.ItemEqu_ReqLv >= row->Lv, KTResult::BadLevel);
  const auto type = Need(call.tables.ItemEquipType()[row->Type], KTResult::BadMetaData);
  const auto worn = FindBy(wearer->char_equip, &CharEquipProto::slot, static_cast<EquipSlotType>(type->Slot));
  res.unequip_item = worn && worn->equip_idx != equip->equip_idx ? NeedEquip(call, worn->equip_idx) : nullptr;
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

}  // namespace kest::server
