#pragma once

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

struct KeTableCharacterData;
struct KeTableItemPieceCharData;

struct KeCharacterCollectionItemData {
  bool HasCharacter() const { return Character != nullptr; }

  // Null only for a character of another player that no piece summons.
  Ref<KeTableItemPieceCharData> PieceRef;
  Ref<KeTableCharacterData> CharacterRef;
  // Null when not owned.
  Ref<KeCharData> Character;
  Ref<KeCharPieceItemData> Piece;
};

// The characters as the collection book and the party screens list them: owned ("completed") or not. It is a snapshot,
// which a character or a stack gained later enters at the next Reset.
struct KeCharacterCollectionData {
  using Items = List<Ref<KeCharacterCollectionItemData>>;

  Items CompletedItems;
  Items UncompletedItems;
  Items FilteredCompletedItems;
  Items FilteredUncompletedItems;
};

}  // namespace kest
