/*
 * Applies the server's news about the guild's explorations and derives their status. Lists of
 * changes are taken one by one: an added exploration replaces Ing, and a score goes to whatever
 * Ing then is. Pushes come in through Played(), which also tells listeners. Explorations are
 * matched by Idx, not by their table id.
 */
#include "data/guild/explore_data.h"

#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "protocol/battle_guild/explore.h"
#include "protocol/core/push.h"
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

// The addition is handled first, so a change with both parts scores the new exploration. The score
// is a total that replaces the old one.
void KeExploreProgressData::Update(Ref<ExploreChangeBaseProto> change) {
  if (!change) return;
  const auto add = change->explore_change_add;
  if (add && add->explore_ing) Ing = MakeRef<KeExploreData>(add->explore_ing);
  if (change->explore_change_score && Ing) Ing->Score.Set(change->explore_change_score->total_score);
}

// The index is compared once, before the list is applied.
void KeExploreProgressData::UpdateByIdx(int idx, const List<Ref<ExploreChangeBaseProto>>& changes) {
  if (Ing && Ing->Idx == idx) Update(changes);
}

void KeExploreProgressData::Played(const ExplorePlayNoti& noti) {
  // With nothing in progress this counts as not being another exploration, so the members are
  // still collected although UpdateByIdx() changes nothing.
  KeDataEvents::ExplorePlays plays{.isOther = Ing && Ing->Idx != noti.explore_idx, .metaId = noti.meta_id};
  if (!plays.isOther) {
    UpdateByIdx(noti.explore_idx, noti.explore_change_list);
    const std::int64_t self = KeDataManager::Instance().User->UserIdx;
    for (const auto& change : noti.explore_change_list) {
      if (!change) continue;
      const auto update = change->explore_change_member_update;
      // The player's own entry is left out of the members.
      if (update && update->update_member && update->update_member->member_idx != self) {
        plays.members.push_back(update->update_member);
      }
      plays.scoreMoved = plays.scoreMoved || bool(change->explore_change_score);
    }
  }
  KeDataManager::Instance().Events->ExplorePlayed.OnNext(plays);
}

EExploreStatus KeExploreProgressData::GetStatus(Ref<KeExploreData> data) const {
  using enum EExploreStatus;
  if (!data) return None;
  if (Ing && Ing->Idx == data->Idx) {
    return KeTime::ConvertToLocalTime(data->EndAt) > KeTime::NowOnServerTimeZone() ? InProgress : Finish;
  }
  // Reaching the required score exactly is a success; without a table row the result is Failed.
  if (End && End->Idx == data->Idx) return data->Table && data->Score.Value() >= data->Table->Score ? Succeed : Failed;
  return None;
}

}  // namespace kest
