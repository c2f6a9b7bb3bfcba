/*
 * Builds the owned and not yet owned character lists from the piece table, or an owned list alone
 * from characters it is sent, and derives the filtered lists from them. Each Reset empties and
 * refills the base lists; Arrange then passes them through Sorted, so the base lists keep their
 * own order and can be arranged again after an option changes. Filtering reads the character's
 * table row, while ordering reads the owned character and, for most orders, falls back on the
 * piece count.
 */
#include "data/characters/character_collection_data.h"

#include "core/options/option_manager.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "engine/base/sort.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"

namespace kest::DataExtensions {
namespace {

using Entry = KeCharacterCollectionItemData;
using Items = KeCharacterCollectionData::Items;

const KeOptionData& Options() { return KeOptionManager::Instance().GetData(); }

// `byId` has the flags of the ids from 1 up.
bool MatchesOneOf(ECharacterFilterBy flags, std::initializer_list<ECharacterFilterBy> byId, int id) {
  // With no flag of this kind set, the kind restricts nothing. If only Archer is set, the
  // attribute check returns true here and the job check alone decides.
  if (std::ranges::none_of(byId, [&](ECharacterFilterBy flag) { return HasAny(flags, flag); })) return true;
  // Once a flag of the kind is set, an id outside the list fails: 0, or 4 where three flags are
  // given.
  return id >= 1 && id <= std::ssize(byId) && HasAny(flags, byId.begin()[id - 1]);
}

// The list comes in by value, so what is erased here is missing from the filtered list only.
Items Sorted(Items entries, ECharacterFilterBy filter) {
  std::erase_if(entries, [&](const auto& entry) { return !FilterItemBy(entry, filter); });
  // The sort always runs upwards, so descending order negates the key: 300 and 500 become -300 and
  // -500, and 500 comes first.
  const double sign = Options().CharacterCollectionOrderDirection == ECharacterOrderDirection::Ascending ? 1 : -1;
  StableSortBy(entries, [&](const Ref<Entry>& entry) {
    // A stat that is not a number would leave the sort without an order.
    const double key = OrderItemBy(entry);
    // The piece id is negated apart from `sign`, which keeps the tie rule the same in both
    // directions: ids 12 and 7 become -12 and -7, so 12 leads. An entry without a piece gets 0 and
    // follows them.
    return std::pair(std::isnan(key) ? 0 : sign * key, entry->PieceRef ? -std::int64_t{entry->PieceRef->Id} : 0);
  });
  return entries;
}

void Arrange(KeCharacterCollectionData& data, ECharacterFilterBy filter) {
  data.FilteredCompletedItems = Sorted(data.CompletedItems, filter);
  data.FilteredUncompletedItems = Sorted(data.UncompletedItems, filter);
}

}  // namespace

// Walks the pieces, not the characters, so an owned character that is no piece's MixResult gets no
// entry here.
void Reset(Ref<KeCharacterCollectionData> data, bool filterAndSort) {
  const KeDataManager& player = KeDataManager::Instance();
  const auto& tables = KeTableManager::Instance();
  data->CompletedItems.clear();
  data->UncompletedItems.clear();
  for (const auto& piece : tables.ItemPieceChar()) {
    // The filter and the order read CharacterRef unchecked, so a piece whose character is not in
    // the table must not become an entry.
    if (!IsKnownId(tables.Character(), piece->MixResult, "character")) continue;
    const auto entry = Share(Entry{.PieceRef = piece,
                                   .CharacterRef = tables.Character()[piece->MixResult],
                                   .Character = FindBy(player.SubChars, &KeCharData::CharId, piece->MixResult),
                                   .Piece = player.CharPiece->Get(piece->Id)});
    (entry->HasCharacter() ? data->CompletedItems : data->UncompletedItems).push_back(entry);
  }
  if (filterAndSort) FilterAndSort(data);
}

// Every entry is owned, so the uncompleted list ends up empty. Piece stays null, which OrderItemBy
// counts as 0.
Ref<KeCharacterCollectionData> Reset(Ref<KeCharacterCollectionData> data, const List<Ref<CharProto>>& chars) {
  const auto& tables = KeTableManager::Instance();
  data->CompletedItems.clear();
  data->UncompletedItems.clear();
  for (const auto& character : WithoutNulls(chars)) {
    const int id = character->char_id;
    if (!IsKnownId(tables.Character(), id, "character")) continue;
    data->CompletedItems.push_back(
        Share(Entry{.PieceRef = tables.ItemPieceChar().Find([&](const auto& row) { return row->MixResult == id; }),
                    .CharacterRef = tables.Character()[id],
                    .Character = MakeRef<KeCharData>(character)}));
  }
  Sort(data);
  return data;
}

void FilterAndSort(Ref<KeCharacterCollectionData> data) { Arrange(*data, Options().CharacterCollectionFilterBy); }
void Sort(Ref<KeCharacterCollectionData> data) { Arrange(*data, ECharacterFilterBy::All); }

bool FilterItemBy(Ref<Entry> entry) { return FilterItemBy(entry, Options().CharacterCollectionFilterBy); }

// Both kinds must pass. With Fire, Water and Guard set, Attr 3 with JobType 4 passes, while Attr 2
// with JobType 4 does not.
bool FilterItemBy(Ref<Entry> entry, ECharacterFilterBy flags) {
  using enum ECharacterFilterBy;
  // The order inside the braces is the id order, starting at 1, so a flag moved here would match
  // another id.
  return MatchesOneOf(flags, {Fire, Forest, Water}, entry->CharacterRef->Attr) &&
         MatchesOneOf(flags, {SwordMan, Archer, Magician, Guard}, entry->CharacterRef->JobType);
}

// Stats and piece counts never meet in one sort, because owned and unowned entries are in separate
// lists. Among unowned characters, the stat orders therefore put them by pieces gathered.
double OrderItemBy(Ref<Entry> entry) {
  using enum ECharacterOrderBy;
  const ECharacterOrderBy order = Options().CharacterCollectionOrderBy;
  const auto owned = entry->Character;
  const int pieces = entry->Piece ? entry->Piece->Count.Value() : 0;
  switch (order) {
    case Piece: return pieces;
    case AwakenLv: return owned ? owned->AwakenLv : entry->CharacterRef->BaseAwakenLv;
    case BattlePoint: return owned ? owned->Parameters->battle_point : pieces;
    case Hp: return owned ? owned->Parameters->life : pieces;
    case Atk: return owned ? owned->Parameters->atk : pieces;
    case Str: return owned ? owned->Parameters->str : pieces;
    case Wis: return owned ? owned->Parameters->wis : pieces;
    case Dex: return owned ? owned->Parameters->dex : pieces;
    case Vit: return owned ? owned->Parameters->vit : pieces;
  }
  // An order not handled above makes all keys equal, which leaves the piece id to decide.
  return 0;
}

}  // namespace kest::DataExtensions
