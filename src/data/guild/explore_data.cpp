#include "data/guild/explore_data.h"

#include "core/time/time.h"
#include "protocol/battle_guild/explore.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

void KeExploreData::Update(Ref<ExploreProto> record) {
  if (!record) return;
  Idx = record->explore_idx;
  Id = record->meta_id;
  Score.Set(record->total_score);
  Table = KeTableManager::Instance().Explore()[Id];
  EndAt = record->end_at;
}

void KeExploreProgressData::Update(const List<Ref<ExploreChangeBaseProto>>& changes) {
  for (const auto& change : changes) Update(change);
}

void KeExploreProgressData::Update(Ref<ExploreChangeBaseProto> change) {
  if (!change) return;
  const auto add = change->explore_change_add;
  if (add && add->explore_ing) Ing = MakeRef<KeExploreData>(add->explore_ing);
  if (change->explore_change_score && Ing) Ing->Score.Set(change->explore_change_score->total_score);
}

void KeExploreProgressData::UpdateByIdx(int idx, const List<Ref<ExploreChangeBaseProto>>& changes) {
  if (Ing && Ing->Idx == idx) Update(changes);
}

EExploreStatus KeExploreProgressData::GetStatus(Ref<KeExploreData> data) const {
  using enum EExploreStatus;
  if (!data) return None;
  if (Ing && Ing->Idx == data->Idx) {
    return KeTime::ConvertToLocalTime(data->EndAt) > KeTime::NowOnServerTimeZone() ? InProgress : Finish;
  }
  if (End && End->Idx == data->Idx) return data->Table && data->Score.Value() >= data->Table->Score ? Succeed : Failed;
  return None;
}

}  // namespace kest
