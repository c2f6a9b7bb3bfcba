#include "protocol/character_item/jewel.h"
#include "server/handler.h"
#include "server/rules/characters.h"
#include "server/rules/holdings.h"
#include "tables/catalogue/item_tables.h"

// Opening sockets in a piece and putting jewels in and out of them. The wearer's stats follow after the handler.
namespace kest::server {
namespace {

constexpr int kSockets = 4;

// A socket index from the wire, which must name an opened socket.
int NeedSocket(const EquipProto& equip, int slot) {
  Require(slot >= 0 && slot < equip.jewels.Count(), KTResult::BadParameter);
  return slot;
}

Ref<CharProto> WearerOf(const Call& call, const EquipProto& equip) {
  return equip.equip_char_id != 0 ? FindChar(call, equip.equip_char_id) : nullptr;
}

// A jewel back into the bag, when the socket held one.
void Empty(Call& call, EquipProto& equip, int slot) {
  if (equip.jewels[slot] > 0) Grant(call, RwdType::Jewel, equip.jewels[slot], 1);
  equip.jewels[slot] = 0;
}

}  // namespace

KEST_HANDLE(JewelSlotOpenReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  Require(equip->jewels.Count() < kSockets, KTResult::BadStep);
  const auto cost = Need(call.tables.ItemJewelSlot()[equip->jewels.Count() + 1], KTResult::BadMetaData);
  Charge(call, cost->CostType, cost->ReqCnt, cost->CostItem);
  equip->jewels.push_back(0);
  ReportEquip(call, equip);
  res.equipProto = equip;
  res.change_list = call.TakeChanges();
}

// A jewel goes only where the piece's type allows, and one of a kind to a piece.
KEST_HANDLE(JewelEquipReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  const int slot = NeedSocket(*equip, req.slot_index);
  const auto jewel = Need(call.tables.ItemJewel()[req.jewel_id], KTResult::BadJewelMetaId);
  const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
  const auto type = Need(call.tables.ItemEquipType()[row->Type], KTResult::BadMetaData);
  Require(type->EquJewelType.Contains(jewel->Type), KTResult::BadType);
  for (int i = 0; i < equip->jewels.Count(); ++i) {
    const auto other = i != slot ? call.tables.ItemJewel()[equip->jewels[i]] : nullptr;
    Require(!other || other->Type != jewel->Type, KTResult::BadType);
  }
  Spend(call, RwdType::Jewel, jewel->Id, 1);
  Empty(call, *equip, slot);
  equip->jewels[slot] = jewel->Id;
  ReportEquip(call, equip);
  res.equipProto = equip;
  res.char_info = WearerOf(call, *equip);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(JewelUnequipReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  const int slot = NeedSocket(*equip, req.slot_index);
  Require(equip->jewels[slot] > 0, KTResult::NeedJewel);
  Empty(call, *equip, slot);
  ReportEquip(call, equip);
  res.equipProto = equip;
  res.char_info = WearerOf(call, *equip);
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
