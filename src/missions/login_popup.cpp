/*
 * Chooses the popups that greet the player in the lobby and opens them one after another. The
 * first is picked by what is due; from then on the closing of each popup picks its successor. Both
 * paths end in one function that opens the popup, or asks for a store rating when none is left.
 */
#include "missions/login_popup.h"

#include "core/config/config.h"
#include "core/game_lifecycle_manager.h"
#include "data/data_manager.h"
#include "data/missions/attendance_data.h"
#include "data/missions/mission_data.h"
#include "engine/scene/bindings.h"
#include "title/platform/nerion_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

bool HasTimeMissions() { return !KeDataManager::Instance().TimeMission->UserMissionList.empty(); }

std::string_view FirstPopup() {
  const KeDataManager& data = KeDataManager::Instance();
  // LastRewardTime rests at the minimum until a memorial day is on record, and the memorial popup
  // is passed over till then.
  const bool isMemorialKnown = data.AttendanceMemorial->LastRewardTime != DateTime::MinValue();
  if (isMemorialKnown && data.AttendanceMemorial->HasUndoneItem()) return kMemorialRewardPopup;
  if (data.AttendanceBasic->HasUndoneItem()) return kBasicAttendancePopup;
  if (data.AttendanceSpecial->FindHasUndoneItem()) return kSpecialAttendancePopup;
  if (data.TimeMission->IsFirstShow() && HasTimeMissions()) return kTimeMissionPopup;
  return {};
}

void OpenOrAskForReview(std::string_view popup, Handle<KeUIWindow> parent = nullptr) {
  if (popup == kTimeMissionPopup) {
    // What the login brought may be older than a fight since: the counts are asked for first, as the lobby's button
    // does.
    const KeUIWindowRef asker = parent ? KeUIWindowRef(parent) : KeUIManager::Instance().WindowOf<KeUIHome>();
    KeGameLifecycleManager::Instance().TimeMissionInfoAsync(
        asker, [parent] { KeUIManager::Instance().OpenPopup(kTimeMissionPopup, parent); });
  } else if (!popup.empty()) {
    KeUIManager::Instance().OpenPopup(popup, parent);
  } else if (KeConfigManager::Current().UseNerion() &&
             std::exchange(KeDataManager::Instance().IsStoreReviewGuideOpen, false)) {
    KeNerionManager::Instance().RatingApp();
  }
}

}  // namespace

KEST_REGISTER(KeUILoginPopup, KeUIWindow) {}

void KeUILoginPopup::StartChain(Handle<KeUIWindow> lobby) { OpenOrAskForReview(FirstPopup(), lobby); }

void KeUILoginPopup::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] {
    // Taking the flag back here limits it to one opening: the next close continues the chain
    // again.
    if (!std::exchange(bStartWithButton, false)) ContinueChain();
  });
}

void KeUILoginPopup::ContinueChain() const {
  const std::string_view next = NextAttendancePopup();
  OpenOrAskForReview(next.empty() && HasTimeMissions() ? kTimeMissionPopup : next);
}

}  // namespace kest
