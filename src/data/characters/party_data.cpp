/*
 * Holds the line-up of each battle mode and the saved deck groups, both filled from protocol
 * messages. Every party stored through an update raises PartiesChanged, while deck groups change
 * without an event.
 */
#include "data/characters/party_data.h"

#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"

namespace kest {

List<int> KePartyData::Get(PartyType partyType) const {
  // Looks up with find, so asking for a mode without a party adds no entry.
  const auto party = PositionSet.find(partyType);
  if (party == PositionSet.end()) return nullptr;
  return party->second;
}

namespace {

void TellPartiesChanged() {
  // Without Events the change is still stored, only not announced.
  if (const auto& events = KeDataManager::Instance().Events) events->PartiesChanged.OnNext();
}

}  // namespace

void KePartyData::Update(Ref<PartyProto> party) {
  if (!party) return;
  PositionSet[party->party_type].assign(party->char_id_list.begin(), party->char_id_list.end());
  TellPartiesChanged();
}

void KePartyData::Update(const List<Ref<PartyProto>>& parties) {
  // Raises one event for each party in the list.
  for (const auto& party : WithoutNulls(parties)) Update(party);
}

void KePartyData::UpdatePartyInfo(PartyType partyType, const List<int>& charIdList) {
  // Dropping the empty positions closes the gaps: {5, 0, 8} is stored as {5, 8}, so an index no
  // longer tells the position.
  PositionSet[partyType] = charIdList.Where([](int id) { return id > 0; });
  TellPartiesChanged();
}

void KeDeckGroupData::Update(const List<Ref<DeckGroupProto>>& groups) {
  for (const auto& group : WithoutNulls(groups)) {
    group->deck_list = WithoutNulls(group->deck_list);
    DeckGroupSet[group->deck_group_idx] = group;
  }
}

Ref<DeckGroupProto> KeDeckGroupData::GetOrCreateDeck(int deckGroupIndex, int deckIndex) {
  // A new index inserts a null entry, which the next line fills through the reference.
  Ref<DeckGroupProto>& group = DeckGroupSet[deckGroupIndex];
  if (!group) group = Share(DeckGroupProto{.deck_group_idx = deckGroupIndex});
  // GetDeckGroup passes 0 to get the group without adding a deck.
  if (deckIndex > 0) FindOrAdd(group->deck_list, &DeckProto::deck_idx, deckIndex);
  return group;
}

Ref<DeckProto> KeDeckGroupData::GetDeck(int deckGroupIndex, int deckIndex) {
  return FindBy(GetOrCreateDeck(deckGroupIndex, deckIndex)->deck_list, &DeckProto::deck_idx, deckIndex);
}

}  // namespace kest
