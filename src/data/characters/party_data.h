#pragma once

#include <map>

#include "protocol/core/party.h"

namespace kest {

// The line-up of each battle mode: character ids by position, 0 for an empty one.
class KePartyData {
 public:
  // A copy, which IsNull() when the mode has no party.
  List<int> Get(PartyType partyType) const;
  bool IsJoined(int charId, PartyType partyType) const { return Get(partyType).Contains(charId); }

  void Clear() { PositionSet.clear(); }
  void Update(Ref<PartyProto> party);
  void Update(const List<Ref<PartyProto>>& parties);
  // Stores the ids without the empty positions.
  void UpdatePartyInfo(PartyType partyType, const List<int>& charIdList);

  std::map<PartyType, List<int>> PositionSet;
};

// The saved line-ups. Asking for a group or a deck that is missing creates it, though only on this side.
class KeDeckGroupData {
 public:
  void Clear() { DeckGroupSet.clear(); }
  void Update(const List<Ref<DeckGroupProto>>& groups);

  // Gives the group. Decks count from 1.
  Ref<DeckGroupProto> GetOrCreateDeck(int deckGroupIndex, int deckIndex);
  Ref<DeckGroupProto> GetDeckGroup(int deckGroupIndex) { return GetOrCreateDeck(deckGroupIndex, 0); }
  Ref<DeckProto> GetDeck(int deckGroupIndex, int deckIndex);

  std::map<int, Ref<DeckGroupProto>> DeckGroupSet;
};

}  // namespace kest
