/*
 * Opens a series of daily rewards on the first one that still has a day due, and sends the claim
 * for that day without a press. The window draws first, so the player sees the day unstamped, and
 * then the answer to the claim updates the shared attendance data and the player's holdings. If
 * the window is still there, a reward popup follows, and closing it draws the stamps again. If it
 * is gone, the gains appear as messages instead.
 */
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/missions/attendance_data.h"
#include "data/record_lists.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "home/rewards/get_reward.h"
#include "missions/attendance/attendance_cells.h"
#include "missions/login_popup.h"
#include "net/api_server.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {

// A limited series of daily rewards. It shows the first that is due, and claims the day by itself.
class KeUIAttendanceSpecial : public KeUILoginPopup {
  KEST_COMPONENT;

  static constexpr double kSecondsBeforeReward = 0.25;

  static KeAttendanceSpecial& Attendance() { return *KeDataManager::Instance().AttendanceSpecial; }

  void OnSetupView() override {
    if (!Attendance().IsOpenItem()) return Close();
    const auto undone = Attendance().FindHasUndoneItem();
    attSpecialInfo = undone ? undone : Attendance().items.front();
    // The blocker stays up while a claim is under way. With nothing due there is no claim to lower
    // it, so it starts hidden.
    goBlockClose->SetActive(undone != nullptr);
    UpdateLayout();
    if (undone) AttendanceSpecialRewardAsync();
  }

  // 0 when the series has no such day.
  int RewardOfDay(int index) const {
    // Days count from 0 here, while attend_cnt counts from 1: a count of 3 means the reward at
    // index 2.
    const auto row = KeTableManager::Instance().AttendanceSpecial()[attSpecialInfo->meta_id];
    return row && index >= 0 && index < row->Rwd.Count() ? row->Rwd[index] : 0;
  }

  void UpdateLayout() {
    for (int i = 0; i < spFiveSlots.Count(); ++i) {
      spFiveSlots[i]->SetActive(RewardOfDay(i) != 0);
      spFiveSlots[i]->SetReward(i, RewardOfDay(i), 0, 0);
      spFiveSlots[i]->SetCompleteActive(i < attSpecialInfo->attend_cnt);
    }
  }

  Task<> AttendanceSpecialRewardAsync() {
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, AttendanceSpecialRewardReq{});
    // Lowered before the result is checked, so a failed claim still lets the player leave.
    goBlockClose->SetActive(false);
    if (result != KTResult::KTR_SUCCESS) co_return;

    const auto stamps = WithoutNulls(res->attendance_special_reward);
    Attendance().Update(stamps);
    if (stamps.Count() > 1) {
      KeDebug::LogWarning(Format("AttendanceSpecialRewardAsync Reward Count : {0}", stamps.Count()));
    }
    const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();

    if (context.IsValid() && !stamps.empty()) co_await Delay(kSecondsBeforeReward);
    // Checked anew rather than as an else, because the window may close during the delay above.
    if (!context.IsValid()) {
      changes->DrawPlusDeltaMessages(true);
    } else if (const auto stamp = FindBy(stamps, &AttendanceSpecialRewardProto::meta_id, attSpecialInfo->meta_id)) {
      ShowReward(stamp->attend_cnt);
    }
  }

  void ShowReward(int day) {
    const auto element = KeTableManager::Instance().RewardElement()[RewardOfDay(day - 1)];
    if (!element) return;
    const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD, this);
    popup->Init({Share(RwdItemProto{element->Type, element->Par, element->ValMax})}, EIconActiveOptions::None);
    popup->SetCloseAction(Guarded([this] { UpdateLayout(); }));
  }

  List<Handle<KeUISAttendanceItem>> spFiveSlots;
  Handle<Node> goBlockClose;
  Ref<AttendanceSpecialInfoProto> attSpecialInfo;
};

KEST_REGISTER(KeUIAttendanceSpecial, KeUILoginPopup) { KEST_FIELDS(spFiveSlots, goBlockClose); }

}  // namespace kest
