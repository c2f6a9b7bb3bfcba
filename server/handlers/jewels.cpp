#include "protocol/character_item/jewel.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/equip_answers.h"
#include "server/server_rules/holdings.h"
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
  AnswerWithEquip(call, equip, res);
}

KEST_HANDLE(JewelUnequipReq) {
  const auto equip = NeedEquip(call, req.equip_idx);
  const int slot = NeedSocket(*equip, req.slot_index);
  Require(equip->jewels[slot] > 0, KTResult::NeedJewel);
  Empty(call, *equip, slot);
  AnswerWithEquip(call, equip, res);
}

// Two of a level make one of the next. A socketed jewel named by the piece takes part, and the socket keeps the result.
KEST_HANDLE(JewelComposeReq) {
  const auto jewel = Need(call.tables.ItemJewel()[req.jewel_id], KTResult::BadJewelMetaId);
  const auto next = Need(call.tables.ItemJewel()[jewel->CompJewel], KTResult::BadStep);
  Require(req.count >= 1, KTResult::BadParameter);
  const auto level = Need(call.tables.ItemJewelLv()[jewel->Lv], KTResult::BadMetaData);
  Charge(call, CostType::Gold, std::int64_t{level->CompGold} * req.count);
  std::int64_t used = 2 * std::int64_t{req.count};
  int made = req.count;
  const auto equip = req.equip_idx.empty() ? nullptr : NeedEquip(call, req.equip_idx);
  if (equip) {
    const auto socket = std::ranges::find(equip->jewels, jewel->Id);
    Require(socket != equip->jewels.end(), KTResult::NeedJewel);
    *socket = next->Id;
    --used;
    --made;
    ReportEquip(call, equip);
  }
  Spend(call, RwdType::Jewel, jewel->Id, used);
  if (made > 0) Grant(call, RwdType::Jewel, next->Id, made);
  call.Raise(Progress{AchieveMissionType::AMT_JEWEL_COMPOSE_COUNT, req.count});
  res.equip = equip;
  res.char_info = equip ? WearerOf(call, *equip) : nullptr;
  res.change_list = call.TakeChanges();
}

// Every level of the kind as far as it goes, lowest first, for each level's price; the client's preview runs the same.
KEST_HANDLE(JewelComposeMaxReq) {
  const auto jewel = Need(call.tables.ItemJewel()[req.jewel_id], KTResult::BadJewelMetaId);
  const auto equip = req.equip_idx.empty() ? nullptr : NeedEquip(call, req.equip_idx);
  List<Ref<KeTableItemJewelData>> kind;
  for (const auto& row : call.tables.ItemJewel()) {
    if (row->Type == jewel->Type) kind.push_back(row);
  }
  std::ranges::sort(kind, {}, &KeTableItemJewelData::Lv);
  Require(!equip || equip->jewels.Contains(jewel->Id), KTResult::NeedJewel);
  std::vector<std::int64_t> counts;
  for (const auto& row : kind)
    counts.push_back(CountOf(call, RwdType::Jewel, row->Id) + (equip && row->Id == jewel->Id));
  std::int64_t gold = 0;
  std::int64_t composes = 0;
  for (std::size_t i = 0; i + 1 < kind.size(); ++i) {
    const std::int64_t made = counts[i] / 2;
    const auto level = call.tables.ItemJewelLv()[kind[i]->Lv];
    gold += made * (level ? level->CompGold : 0);
    composes += made;
    counts[i] -= 2 * made;
    counts[i + 1] += made;
  }
  Require(composes > 0, KTResult::NeedJewel);
  Charge(call, CostType::Gold, gold);
  // The socket keeps the best jewel the compose left.
  if (equip) {
    std::size_t best = kind.size();
    while (best > 0 && counts[best - 1] == 0) --best;
    Require(best > 0, KTResult::BadStep);
    *std::ranges::find(equip->jewels, jewel->Id) = kind[best - 1]->Id;
    --counts[best - 1];
    ReportEquip(call, equip);
  }
  for (std::size_t i = 0; i < kind.size(); ++i) {
    const std::int64_t held = CountOf(call, RwdType::Jewel, kind[i]->Id);
    if (counts[i] > held) Grant(call, RwdType::Jewel, kind[i]->Id, counts[i] - held);
    if (counts[i] < held) Spend(call, RwdType::Jewel, kind[i]->Id, held - counts[i]);
  }
  call.Raise(Progress{AchieveMissionType::AMT_JEWEL_COMPOSE_COUNT, composes});
  res.equip = equip;
  res.char_info = equip ? WearerOf(call, *equip) : nullptr;
  res.change_list = call.TakeChanges();
}

// Held jewels into rune medals, for the gold the row asks per jewel.
KEST_HANDLE(JewelDecomposeReq) {
  const auto jewel = Need(call.tables.ItemJewel()[req.jewel_id], KTResult::BadJewelMetaId);
  Require(req.count >= 1, KTResult::BadParameter);
  const int medal = call.tables.ItemMat().GetIdByType(ItemMatType::RUNE_MEDAL);
  Require(medal > 0, KTResult::BadMetaData);
  Charge(call, CostType::Gold, std::int64_t{jewel->DecomposeCostGold} * req.count);
  Spend(call, RwdType::Jewel, jewel->Id, req.count);
  Grant(call, RwdType::Material, medal, std::int64_t{jewel->DecomposeMat} * req.count);
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
