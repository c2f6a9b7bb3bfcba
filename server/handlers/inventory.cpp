/*
 * Turns what the account holds into something else, following table rows. The handlers look up the
 * rows they need, check the request, then take items or payment and grant the result. Need,
 * Require and NeedCount come before the spending they guard, so a refused check comes before
 * anything is taken for that item. Gains and losses collect on the call, and each handler ends by
 * moving them into its answer with TakeChanges. The two "all" handlers loop over the same helpers
 * as their single versions, with the held count in place of a requested one.
 */
#include "protocol/character_item/inventory.h"
#include "protocol/character_item/char_piece.h"
#include "server/handler.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"

// Selling, composing, opening boxes and breaking character pieces: what the bag does with its stacks.
namespace kest::server {
namespace {

// A count from the wire, which must be at least one.
int NeedCount(int count) {
  Require(count >= 1, KTResult::BadCount);
  return count;
}

// Finds the medal by its type, so no id is fixed in code; a table without such a row refuses the
// request.
int RuneMedalId(const Reading& call) {
  const auto medal = call.tables.ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::RUNE_MEDAL; });
  return Need(medal, KTResult::BadMetaData)->Id;
}

// What one piece of equipment fetches, as the client works it out: single precision, cut toward zero.
struct EquipPrice {
  std::int64_t gold = 0;
  std::int64_t medals = 0;
};

EquipPrice PriceOf(const Reading& call, int equipId) {
  const auto row = Need(call.tables.ItemEquip()[equipId], KTResult::BadEquipMetaId);
  const auto grade = Need(call.tables.ItemEquipGrade()[row->Grade], KTResult::BadMetaData);
  const auto level = Need(call.tables.ItemEquipLv()[row->Lv], KTResult::BadMetaData);
  // Gold and medals are cut separately: a GoldRate of 1.5 on 25 gold gives 37.5, paid as 37.
  // Computing in double or rounding could differ from the client's figure.
  return {static_cast<std::int64_t>(grade->GoldRate * static_cast<float>(level->Gold)),
          static_cast<std::int64_t>(grade->RuneMedalRate * static_cast<float>(level->RuneMedal))};
}

void SellEquipPieces(Call& call, int pieceId, int count) {
  const auto row = Need(call.tables.ItemPieceEquip()[pieceId], KTResult::BadEquipPieceMetaId);
  // NeedCount runs before Spend is entered, so zero or a negative count never reaches the bag.
  Spend(call, RwdType::EquipPiece, pieceId, NeedCount(count));
  if (row->SellRuneMedal > 0) {
    // Widened before multiplying: 50000 medals times 50000 pieces is 2.5 billion, more than a
    // 32-bit int holds.
    Grant(call, RwdType::Material, RuneMedalId(call), std::int64_t{row->SellRuneMedal} * count);
  }
}

// Tickets for the pieces, by the grade of their character.
void DecomposeCharPieces(Call& call, int pieceId, int count) {
  // Only the row's existence matters here. The same id then indexes the character table, so a
  // piece and its character must share one id.
  Need(call.tables.ItemPieceChar()[pieceId], KTResult::BadCharPieceMetaId);
  const auto character = Need(call.tables.Character()[pieceId], KTResult::BadCharMetaId);
  const auto rule = Need(call.tables.ItemPieceCharDecomposition().Find(
                             [&](const auto& row) { return row->Grade == static_cast<int>(character->Grade); }),
                         KTResult::BadMetaData);
  Spend(call, RwdType::CharPiece, pieceId, NeedCount(count));
  Grant(call, RwdType::Material, rule->CostItem, std::int64_t{rule->RwdTicketCnt} * count);
}

// Returns a box row of the wanted type with at least one Param entry, which lets the callers read
// Param[0] without a further check.
Ref<KeTableItemMatData> NeedBox(const Reading& call, int materialId, ItemMatType type) {
  const auto row = Need(call.tables.ItemMat()[materialId], KTResult::BadMaterialMetaId);
  Require(row->Type == type && !row->Param.empty(), KTResult::BadType);
  return row;
}

}  // namespace

KEST_HANDLE(EquipItemSellReq) {
  Require(!req.equip_idx_list.empty(), KTResult::BadCount);
  const int medalId = RuneMedalId(call);
  for (const std::string& idx : req.equip_idx_list) {
    // The price is worked out before RemoveEquip, because NeedEquip has to find the piece by its
    // idx to learn its equip_id.
    const auto [gold, medals] = PriceOf(call, NeedEquip(call, idx)->equip_id);
    RemoveEquip(call, idx);
    if (gold > 0) Grant(call, RwdType::GoldFree, 0, gold);
    if (medals > 0) Grant(call, RwdType::Material, medalId, medals);
  }
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(EquipPieceSellReq) {
  SellEquipPieces(call, req.equip_piece_id, req.sell_count);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(EquipPieceSellAllReq) {
  Require(!req.equip_piece_id_list.empty(), KTResult::BadCount);
  for (const int id : req.equip_piece_id_list) {
    // A piece with none held gives 0, which NeedCount refuses, so one such id refuses the request.
    SellEquipPieces(call, id, static_cast<int>(CountOf(call, RwdType::EquipPiece, id)));
  }
  res.change_list = call.TakeChanges();
}

// Each unit pays the least of every reward of its row, which is what the sell window shows.
KEST_HANDLE(MaterialSellReq) {
  const auto row = Need(call.tables.ItemMat()[req.item_mat_id], KTResult::BadMaterialMetaId);
  Require(row->IsSell, KTResult::BadType);
  const auto fix = Need(call.tables.RewardFix()[row->Rwd], KTResult::BadMetaData);
  Spend(call, RwdType::Material, row->Id, NeedCount(req.count));
  // Nothing is rolled: an element with ValMin 3 pays 12 for four units sold, and one with ValMin 0
  // is skipped.
  for (const int elementId : fix->Rwd) {
    const auto element = Need(call.tables.RewardElement()[elementId], KTResult::BadMetaData);
    if (element->ValMin > 0) Grant(call, element->Type, element->Par, std::int64_t{element->ValMin} * req.count);
  }
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(MaterialComposeReq) {
  const auto rule = Need(call.tables.ItemMatCompose()[req.item_mat_id], KTResult::BadMaterialMetaId);
  // Without a positive ItemCnt the compose would use up no material.
  Require(rule->ItemCnt > 0, KTResult::BadType);
  // Held in 64 bits so that both products below are too. With ItemCnt 3, a count of 5 spends 15
  // and grants 5.
  const std::int64_t count = NeedCount(req.count);
  Spend(call, RwdType::Material, rule->Id, count * rule->ItemCnt);
  Charge(call, rule->CostType, count * rule->ReqCnt);
  Grant(call, RwdType::Material, rule->Rwd, count);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(EquipPieceComposeReq) {
  const auto row = Need(call.tables.ItemPieceEquip()[req.equip_piece_id], KTResult::BadEquipPieceMetaId);
  Require(row->MixCount > 0, KTResult::BadMetaData);
  const int count = NeedCount(req.compose_count);
  // Room for all the results is required before any piece is spent.
  RequireEquipRoom(call, count);
  Spend(call, RwdType::EquipPiece, row->Id, std::int64_t{count} * row->MixCount);
  for (int i = 0; i < count; ++i) GrantEquip(call, row->MixResult);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(SelectBoxOpenReq) {
  const auto box = NeedBox(call, req.item_mat_id, ItemMatType::SELECT_BOX);
  // The index comes from the client and picks one Param entry, the reward group to roll, so it
  // must lie within the list.
  Require(req.select_func_val_index >= 0 && req.select_func_val_index < box->Param.Count(), KTResult::BadParameter);
  Spend(call, RwdType::Material, box->Id, 1);
  Grant(call, RollGroup(call, box->Param[req.select_func_val_index]));
  res.change_list = call.TakeChanges();
}

// A box whose row names a second material needs one of those keys for each box.
KEST_HANDLE(RandBoxOpenReq) {
  const auto box = NeedBox(call, req.item_mat_id, ItemMatType::RAND_BOX);
  const int count = NeedCount(req.count);
  Spend(call, RwdType::Material, box->Id, count);
  if (box->Param.Count() > 1) Spend(call, RwdType::Material, box->Param[1], count);
  // Every box gets its own roll of the group in Param[0]; one roll multiplied by count would give
  // identical rewards.
  for (int i = 0; i < count; ++i) Grant(call, RollGroup(call, box->Param[0]));
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(CharPieceDecomposeReq) {
  DecomposeCharPieces(call, req.char_piece_id, req.count);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(CharPieceDecomposeAllReq) {
  Require(!req.char_piece_id_list.empty(), KTResult::BadCount);
  for (const int id : req.char_piece_id_list) {
    // As with selling all, a held count of 0 is refused by NeedCount inside the helper.
    DecomposeCharPieces(call, id, static_cast<int>(CountOf(call, RwdType::CharPiece, id)));
  }
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(EquipSlotExtendReq) {
  const auto current = Need(call.tables.InvenEquSlot()[call.user.equip_slot_id], KTResult::BadUserData);
  // The next step must exist before the charge, so at the last step the request is refused without
  // payment. The price is read from the current row, not from the one being reached.
  Need(call.tables.InvenEquSlot()[current->Id + 1], KTResult::BadStep);
  Charge(call, CostType::DiaFreeFirst, current->ReqDia);
  call.user.equip_slot_id = current->Id + 1;
  call.Raise(Progress{AchieveMissionType::AMT_EQUIP_SLOT_EXTEND_COUNT});
  res.equip_slot_id = call.user.equip_slot_id;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
