#pragma once

#include <cstdint>

#include "engine/async/observable.h"
#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

struct KeTableExploreData;

// Finish: the time is over, and the server has not yet told the result.
enum class EExploreStatus { None, InProgress, Succeed, Failed, Finish };
KEST_ENUM(EExploreStatus, None, InProgress, Succeed, Failed, Finish);

// One exploration of the guild.
class KeExploreData {
 public:
  explicit KeExploreData(Ref<ExploreProto> record) { Update(record); }

  void Update(Ref<ExploreProto> record);

  // The server's index of this exploration, and its id in the table.
  int Idx = 0;
  int Id = 0;
  ReactiveProperty<int> Score;
  Ref<KeTableExploreData> Table;
  std::int64_t EndAt = 0;
};

class KeExploreProgressData {
 public:
  void Update(const List<Ref<ExploreChangeBaseProto>>& changes);
  void Update(Ref<ExploreChangeBaseProto> change);
  // Only when `idx` is the exploration in progress.
  void UpdateByIdx(int idx, const List<Ref<ExploreChangeBaseProto>>& changes);
  // The guild's plays that a push tells of; raises Events->ExplorePlayed.
  void Played(const ExplorePlayNoti& noti);
  EExploreStatus GetStatus(Ref<KeExploreData> data) const;

  // The last row of the table that the guild completed.
  ReactiveProperty<int> CompleteId;
  // The one in progress and the last that ended; either may be null.
  Ref<KeExploreData> Ing;
  Ref<KeExploreData> End;
};

}  // namespace kest
