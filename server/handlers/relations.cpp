/*
 * Adds a relation's bonus to the account, or rolls it anew for a price. Both handlers change the
 * record in relation_list first, then call RefreshCharacters, and only then fill the answer with
 * the characters and TakeChanges, so the client gets figures that include the new bonus.
 */
#include "engine/text/random.h"
#include "protocol/character_item/relation.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"

// Relations: a bonus for every character, once the player owns all the members of a group.
namespace kest::server {

KEST_HANDLE(RelationAddReq) {
  const auto relation = Need(call.tables.Relation()[req.relation_id]);
  const bool known = call.account.relation_list.IndexWhere(
                         [&](const auto& record) { return record->relation_id == relation->Id; }) >= 0;
  // Refused rather than added again, as a second record would start at the minimum beside the one
  // already rolled.
  Require(!known, KTResult::BadParameter);
  for (const auto& member : call.tables.RelationChar()) {
    // One missing member is enough to refuse the whole relation.
    if (member->Relation == relation->Id) Require(FindChar(call, member->Char) != nullptr, KTResult::BadMetaId);
  }
  call.account.relation_list.push_back(Share(RelationProto{relation->Id, relation->AllCharStatValMin}));
  RefreshCharacters(call);
  res.main_char = MainChar(call);
  res.sub_char_list = call.account.sub_char_info;
  res.relation_change_list = {Share(RelationChangeBaseProto{
      .relation_change_add = Share(RelationChangeAddProto{relation->Id, relation->AllCharStatValMin})})};
  res.item_change_list = call.TakeChanges();
}

// Rolls the bonus for every character again, between the relation's bounds, for diamonds.
KEST_HANDLE(RelationResetReq) {
  const auto relation = Need(call.tables.Relation()[req.relation_id]);
  // Tested before the charge, so she pays nothing for a relation that has no bonus to roll.
  Require(relation->AllCharStat != 0, KTResult::BadParameter);
  const auto record =
      Need(FindBy(call.account.relation_list, &RelationProto::relation_id, relation->Id), KTResult::BadParameter);
  Charge(call, CostType::DiaFreeFirst, call.constants.RelationResetCostDia);
  // Written through the shared record, so the account's list holds the new value, which may be
  // lower than the last.
  record->all_char_stat_val = Random::Range(relation->AllCharStatValMin, relation->AllCharStatValMax);
  RefreshCharacters(call);
  res.main_char = MainChar(call);
  res.sub_char_list = call.account.sub_char_info;
  res.relation_change_list = {Share(RelationChangeBaseProto{
      .relation_change_reset = Share(RelationChangeResetProto{relation->Id, record->all_char_stat_val})})};
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
