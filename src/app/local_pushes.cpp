/*
 * Plans, schedules and cancels the reminders that the device shows while the player is away. One
 * table describes each kind, `PlanLocalPushes` turns it into the pushes that apply now, and
 * `SetLocalPush` schedules those and saves their ids in the preferences. `CancelLocalPush` later
 * needs these saved ids to withdraw them.
 */
#include "core/config/config.h"
#include "core/define/preference_keys.h"
#include "core/game_lifecycle_manager.h"
#include "core/time/time.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/io/preferences.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_manager.h"

namespace kest {
namespace {

// Collected at 08:00 with 10 hours, this gives 30 at 17:30 and a negative number after 18:00,
// which the planner leaves out.
double UntilIdleFor(double hours) {
  const DateTime collectedAt = KeDataManager::Instance().User->LastHuntRewardAt.Value();
  return (collectedAt.AddHours(hours) - KeTime::NowOnServerTimeZone()).TotalMinutes();
}

double UntilLandWar() {
  const KeDataManager& data = KeDataManager::Instance();
  // The 0 for players without a guild also means no push.
  return data.User->IsGuildMember() ? data.LandWar->GetRemainMinutes() : 0;
}

// `key` is the preference that keeps the scheduled push's id, `pushId` finds the message and is
// what the player's switched-off list holds, and `groupId` finds the title.
struct PushKind {
  const char* key;
  int pushId;
  int groupId;
  double (*minutesLeft)();
};

constexpr PushKind kPushKinds[] = {
    {KeDefine::SET_10HOUR_UTOREWARD_PUSH_ID, 2, 2, [] { return UntilIdleFor(10); }},
    {KeDefine::SET_12HOUR_AUTOREWARD_PUSH_ID, 3, 2, [] { return UntilIdleFor(12); }},
    {KeDefine::SET_LANDWAR_START_PUSH_ID, 4, 3, UntilLandWar},
    {KeDefine::SET_ALBA_PUSH_ID, 12, 6, [] { return KeDataManager::Instance().AlbaData->GetRemainMinutes(); }},
};

}  // namespace

List<KeLocalPush> KeGameLifecycleManager::PlanLocalPushes() {
  const KeDataManager& data = KeDataManager::Instance();
  // The user must be checked before the table is used, since its functions read from the user
  // directly.
  if (data.SkipLocalPush || !data.User || data.UserSetting->PushOff.IsNull()) return {};

  List<KeLocalPush> pushes;
  for (const PushKind& kind : kPushKinds) {
    const auto group = KeTableManager::Instance().PushGroup()[kind.groupId];
    const auto push = KeTableManager::Instance().Push()[kind.pushId];
    // Checked before the minutes are asked for, so a kind that is switched off or lacks a row is
    // never computed.
    if (!group || !push || data.UserSetting->PushOff.Contains(kind.pushId)) continue;
    const double minutes = kind.minutesLeft();
    if (minutes > 0) pushes.push_back({kind.key, minutes, GetString(group->Name), GetString(push->Message)});
  }
  return pushes;
}

void KeGameLifecycleManager::SetLocalPush() {
  if (!KeConfigManager::Current().UseGamePot()) return;
  for (const KeLocalPush& push : PlanLocalPushes()) {
    const int id = KeGamePotManager::Instance().SetLocalPushMin(push.minutes, push.title, push.message);
    // Saved under the kind's own key, so each kind remembers one id.
    Preferences::SetString(push.key, ToString(id));
  }
  Preferences::Save();
}

void KeGameLifecycleManager::CancelLocalPush() {
  if (!KeConfigManager::Current().UseGamePot()) return;
  // Goes through all kinds rather than the current plan, so a push that was switched off after
  // scheduling is still cancelled.
  for (const PushKind& kind : kPushKinds) {
    if (!Preferences::HasKey(kind.key)) continue;
    KeGamePotManager::Instance().CancelLocalPush(Preferences::GetString(kind.key));
    // Removed only after the id was read, so the next call skips this kind.
    Preferences::DeleteKey(kind.key);
  }
  Preferences::Save();
}

}  // namespace kest
