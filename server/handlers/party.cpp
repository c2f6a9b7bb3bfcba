/*
 * Stores which characters fight together and what their decks are called. The deck handlers check
 * the line-up or the name first and only then fetch the record, through NeedDeck and NeedGroup,
 * which add it on first use; a refused request therefore adds no record.
 */
#include "engine/text/strings.h"
#include "protocol/battle_guild/deck.h"
#include "server/handler.h"

namespace kest::server {
namespace {

Ref<DeckGroupProto> NeedGroup(Call& call, int groupIdx) {
  // Indexes count from 1, so 0 is refused.
  Require(groupIdx >= 1 && groupIdx <= call.constants.DeckGroupCnt, KTResult::BadParameter);
  return FindOrAdd(call.account.deck_group_list, &DeckGroupProto::deck_group_idx, groupIdx);
}

Ref<DeckProto> NeedDeck(Call& call, int groupIdx, int deckIdx) {
  // Tested before NeedGroup runs, so a bad deck index leaves no new, empty group behind.
  Require(deckIdx >= 1 && deckIdx <= call.constants.DeckCnt, KTResult::BadParameter);
  return FindOrAdd(NeedGroup(call, groupIdx)->deck_list, &DeckProto::deck_idx, deckIdx);
}

// A maximum of 0 is no limit.
void RequireLength(const std::string& name, int min, int max) {
  // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, takes two.
  const int length = Utf16Length(name);
  Require(length >= min && (max == 0 || length <= max), KTResult::BadParameter);
}

}  // namespace

KEST_HANDLE(PartyUpdateReq) {
  const auto party = Need(req.party_info, KTResult::BadParameter);
  SetParty(call, party->party_type, party->char_id_list);
}

// A deck that is emptied loses its name too.
KEST_HANDLE(DeckUpdateReq) {
  RequireLineUp(call, req.char_id_list);
  const auto deck = NeedDeck(call, req.deck_group_idx, req.deck_idx);
  deck->char_id_list.assign(req.char_id_list.begin(), req.char_id_list.end());
  if (req.char_id_list.empty()) deck->deck_name = "";
}

KEST_HANDLE(DeckNameUpdateReq) {
  RequireLength(req.deck_name, call.constants.DeckNameLenMin, call.constants.DeckNameLenMax);
  NeedDeck(call, req.deck_group_idx, req.deck_idx)->deck_name = req.deck_name;
}

KEST_HANDLE(DeckGroupNameUpdateReq) {
  RequireLength(req.group_name, call.constants.DeckGroupNameLenMin, call.constants.DeckGroupNameLenMax);
  NeedGroup(call, req.deck_group_idx)->group_name = req.group_name;
}

}  // namespace kest::server
