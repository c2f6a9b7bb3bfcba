#pragma once

#include <cstdint>

#include "engine/async/observable.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

// The badges that only the server can work out.
class KeNewMarkData {
 public:
  void Update(Ref<NewMarkProto> marks);

  // A screen sets this when it may have changed a badge; the lobby then asks again.
  ReactiveProperty<bool> IsDirty;

  ReactiveProperty<bool> NewStory;
  ReactiveProperty<bool> AchieveMission;
  ReactiveProperty<bool> Mail;
  // When the last mail in the box expires, and the mark with it.
  std::int64_t MailUntil = 0;
  ReactiveProperty<bool> Gacha;
  ReactiveProperty<bool> StarterMission;
  ReactiveProperty<bool> TimeMission;
  ReactiveProperty<bool> IsShopVipFund;
  ReactiveProperty<bool> EventDungeon;
  ReactiveProperty<bool> EventStory;
};

}  // namespace kest
