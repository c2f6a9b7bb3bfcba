/*
 * Holds item counts by id, and how often character pieces were exchanged. Absolute counts and
 * deltas meet in UpdateInternal, which makes, changes or removes a stack; a delta is first added
 * to the count held. UpdateInternal does not stamp, so whoever calls it directly must announce the
 * change.
 */
#include "data/items/stackable_data.h"

#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "engine/base/saturating.h"
#include "protocol/character_item/char_piece.h"

namespace kest {

// Deltas add up and the last Count stands: +3 (count 13) then -2 (count 11) for one id become +1
// with count 11.
List<KeStackableItemDiff> SumById(const List<KeStackableItemDiff>& diffs) {
  List<KeStackableItemDiff> sums;
  for (const KeStackableItemDiff& diff : diffs) {
    const auto sum = std::ranges::find(sums, diff.Id, &KeStackableItemDiff::Id);
    if (sum == sums.end()) {
      sums.push_back(diff);
    } else {
      *sum = {.Id = diff.Id, .Delta = SaturatingAdd(sum->Delta, diff.Delta), .Count = diff.Count};
    }
  }
  return sums;
}

Ref<KeStackableItemData> KeStackableData::Get(int id) const { return FindBy(Items, &KeStackableItemData::Id, id); }

int KeStackableData::GetCount(int id) const {
  const auto stack = Get(id);
  return stack ? stack->Count.Value() : 0;
}

void KeStackableData::Update(const List<KeStackableItemDiff>& counts) {
  // Ids that the list does not name keep their stacks.
  for (const KeStackableItemDiff& held : counts) UpdateInternal(held.Id, held.Count);
  Stamp();
}

Ref<KeStackableItemData> KeStackableData::UpdateInternal(int id, int count) {
  auto stack = Get(id);
  if (!stack) {
    if (count < 1) return nullptr;
    stack = Items.emplace_back(MakeRef<KeStackableItemData>(id));
  }
  // Set before the removal, so subscribers to the stack see it reach 0. The caller then gets the
  // removed stack, not null.
  stack->Count.Set(count);
  if (count == 0) Items.Remove(stack);
  return stack;
}

Ref<KeStackableItemData> KeStackableData::UpdateDelta(KeStackableItemDiff diff) {
  // No stack counts as 0, so +5 makes a stack of 5. The sum stops at the limits of int instead of
  // wrapping.
  const auto stack = UpdateInternal(diff.Id, SaturatingAdd(GetCount(diff.Id), diff.Delta));
  Stamp();
  return stack;
}

void KeStackableData::UpdateDelta(const List<KeStackableItemDiff>& diffs) {
  // Summing first keeps a stack alive: with 5 held, -5 and +3 go straight to 3, where separate
  // steps would remove it at 0 and make a new one that old subscribers do not follow.
  for (const KeStackableItemDiff& sum : SumById(diffs)) UpdateDelta(sum);
}

void KeStackableData::Stamp() {
  UpdatedAt.SetAndNotify(DateTime::Now());
  KeDataManager::Instance().Events->ItemsChanged.OnNext();
}

void KeCharPieceExchangeData::Update(const List<Ref<CharPieceExchangeProto>>& list) { items = WithoutNulls(list); }

void KeCharPieceExchangeData::Update(Ref<CharPieceExchangeProto> record) {
  // Copies the count alone into the entry held, adding an entry for a new piece.
  if (record) FindOrAdd(items, &CharPieceExchangeProto::char_piece_id, record->char_piece_id)->count = record->count;
}

int KeCharPieceExchangeData::GetExchangeCount(int charPieceId) const {
  // An unlisted piece reads from a blank record, so there is no null to check.
  return FindOrBlank(items, &CharPieceExchangeProto::char_piece_id, charPieceId)->count;
}

}  // namespace kest
