/*
 * Turns a list of equipment into materials, checking, removing and paying for one piece at a time,
 * and answers with the changes of all pieces together.
 */
#include "protocol/character_item/inventory.h"
#include "server/handler.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/item_tables.h"

// Breaking equipment down: each piece pays its grade's god points, and its grade's pool may add a bonus.
namespace kest::server {
namespace {

constexpr int kHighestGrade = 6;

}  // namespace

KEST_HANDLE(EquipDiecastReq) {
  Require(!req.equip_idxs.empty(), KTResult::BadCount);
  const int godPointId = call.tables.ItemMat().GetIdByType(ItemMatType::GOD_POINT);
  Require(godPointId != 0, KTResult::BadMetaData);
  for (const std::string& idx : req.equip_idxs) {
    // Looked up anew in each round, so an index listed twice is not found again after its removal.
    const auto equip = NeedEquip(call, idx);
    // An id of 0 means nobody wears the piece; worn ones are refused.
    Require(equip->equip_char_id == 0, KTResult::BadEquipIdx);
    const auto row = Need(call.tables.ItemEquip()[equip->equip_id], KTResult::BadEquipMetaId);
    const auto grade = Need(call.tables.ItemEquipGrade()[row->Grade], KTResult::BadMetaData);
    // Grade 6 still passes, 7 does not.
    Require(grade->Id <= kHighestGrade, KTResult::BadParameter);
    RemoveEquip(call, idx);
    if (grade->GodPoint > 0) Grant(call, RwdType::Material, godPointId, grade->GodPoint);
    Grant(call, RollPool(call, grade->Craft));
  }
  call.Raise(Progress{AchieveMissionType::AMT_EQUIP_DIECAST_COUNT, req.equip_idxs.Count()});
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
