#pragma once

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

struct KeTableCharacterData;
struct KeTableItemPieceCharData;
enum class ECharacterFilterBy;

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

// The filter and the order are the player's options, so every screen shows the same.
namespace DataExtensions {

// From the player's own characters and pieces. Without `filterAndSort` the filtered lists stay as they were.
void Reset(Ref<KeCharacterCollectionData> data, bool filterAndSort);
// From another player's characters, sorted and not filtered.
Ref<KeCharacterCollectionData> Reset(Ref<KeCharacterCollectionData> data, const List<Ref<CharProto>>& chars);

// Both refill the filtered lists. Ties go to the higher piece id, in either direction.
void FilterAndSort(Ref<KeCharacterCollectionData> data);
void Sort(Ref<KeCharacterCollectionData> data);

bool FilterItemBy(Ref<KeCharacterCollectionItemData> entry);
// The entry must match one of the attributes named, if any is, and likewise one of the jobs.
bool FilterItemBy(Ref<KeCharacterCollectionItemData> entry, ECharacterFilterBy flags);
double OrderItemBy(Ref<KeCharacterCollectionItemData> entry);

}  // namespace DataExtensions
}  // namespace kest
