#pragma once

#include "data/fwd.h"
#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"

namespace kest {

struct KeStackableItemDiff {
  int Id = 0;
  int Delta = 0;
  // What the server holds afterwards. Only the delta is applied.
  int Count = 0;
};

// One diff for each id, in the order of first appearance.
List<KeStackableItemDiff> SumById(const List<KeStackableItemDiff>& diffs);

struct KeStackableItemData {
  explicit KeStackableItemData(int id) : Id(id) {}

  int Id;
  ReactiveProperty<int> Count;
};

// The materials, jewels, equipment pieces or character pieces held: a stack for each id. A stack leaves the list at a
// count of 0, and a later gain makes a new one.
class KeStackableData {
 public:
  Ref<KeStackableItemData> Get(int id) const;
  int GetCount(int id) const;

  // Absolute counts, as a login gives them.
  void Update(const List<KeStackableItemDiff>& counts);
  // These two give the stack, or null when there is none and the count does not make one.
  Ref<KeStackableItemData> UpdateInternal(int id, int count);
  Ref<KeStackableItemData> UpdateDelta(KeStackableItemDiff diff);
  void UpdateDelta(const List<KeStackableItemDiff>& diffs);

  List<Ref<KeStackableItemData>> Items;
  // Fires after every update. The time is the device's.
  ReactiveProperty<DateTime> UpdatedAt;

 private:
  void Stamp();
};

// How often each character piece has been exchanged in the shop.
class KeCharPieceExchangeData {
 public:
  void Update(const List<Ref<CharPieceExchangeProto>>& list);
  void Update(Ref<CharPieceExchangeProto> record);
  int GetExchangeCount(int charPieceId) const;

  List<Ref<CharPieceExchangeProto>> items;
};

}  // namespace kest
