/*
 * Shows the memorial gift popup in one of two states. When the gift is due, the layout stays
 * hidden while the claim is sent, and the gains go to a presenting window whose closing closes
 * this one too. Otherwise the layout shows the bonus of the player's VIP level, with a countdown
 * if a button opened it. Any close then runs the login chain of the base class.
 */
#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/missions/attendance_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/reward_preview.h"
#include "missions/countdown.h"
#include "missions/login_popup.h"
#include "missions/memorial/memorial_reward_base.h"
#include "net/api_server.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kDaysInWeek = 7;
constexpr int kTextGiftContents = 2001905;

// Midnight of the next gift day, counted from tomorrow so that today never matches. With Friday
// chosen, a Wednesday gives days = 2, and a Friday gives days = 7, a week ahead. If no weekday
// matches, or the last reward is not yet past, the result is a week after that reward, but no
// earlier than today.
DateTime NextGiftDay() {
  const DateTime now = KeTime::NowOnBaseTimeZone();
  const DateTime last = Data().AttendanceMemorial->LastRewardTime;
  for (int days = 1; last < now && days <= kDaysInWeek; ++days) {
    const DateTime day = now.AddDays(days);
    if (KeDataRules::ConvertDayOfWeek(day.DayOfWeek()) == Data().User->MemorialDay.Value()) return day.Date();
  }
  return std::max(last.AddDays(kDaysInWeek), now).Date();
}

}  // namespace

class KeUISMemorialDayRewardCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRewardItem(const KeTableRwdElementData& element) {
    // Cells are reused, so the icon of an earlier use is put back first.
    KeAssetManager::Instance().PutAssetChild(m_trIconRoot);
    KeUIUtils::CreateItemIcon(element.Type, element.Par, element.ValMax, m_trIconRoot,
                              EItemIconOptions::StyleSubInfoRed);
  }

 private:
  Handle<Node> m_trIconRoot;
};

// Claims the memorial gift when it is due, unseen, and has it presented. On any other day it tells what the gift holds.
class KeUIMemorialDayReward : public KeUILoginPopup {
  KEST_COMPONENT;

  void OnSetupView() override {
    const bool isDue = Data().AttendanceMemorial->HasUndoneItem();
    goLayoutView->SetActive(!isDue);
    isDue ? void(AttendanceMemorialRewardAsync()) : ShowVipBonus();

    StopAllRoutines();
    // Emptied first, as the countdown that fills it does not run on every opening.
    txRewardWillAt->SetText("");
    if (bStartWithButton && Data().AttendanceMemorial->LastRewardTime != DateTime::MinValue()) {
      StartRoutine(CountDownTo(NextGiftDay(), txRewardWillAt, [this] { Close(); }));
    }
  }

  std::string_view NextAttendancePopup() const override {
    return Data().AttendanceBasic->HasUndoneItem() ? kBasicAttendancePopup : "";
  }

  void ShowVipBonus() {
    const int vipLv = Data().User->VipLv.Value();
    const auto bonus = vipLv > 1 ? MemorialGift::VipBonus(vipLv) : nullptr;
    trVip->SetActive(bonus != nullptr);
    // The old cells go before the early return, so that a level without a bonus does not keep
    // those of an earlier opening.
    KeAssetManager::Instance().PutAssetChild(trVipRewardRoot);
    if (!bonus) return;
    for (const int id : bonus->Rwd) {
      const auto element = KeTableManager::Instance().RewardElement()[id];
      if (!element) continue;
      KeUIUtils::CreateItemCell<KeUISMemorialDayRewardCell>(trVipRewardRoot, "Attendance/MemorialDay_RewardCell")
          ->SetRewardItem(*element);
    }
  }

  void OnBtnRewardBox() {
    const auto row = MemorialGift::Row();
    const auto group = row ? KeTableManager::Instance().RewardGroup()[row->Rwd] : nullptr;
    if (!group) return;
    const auto preview = KeUIManager::Instance().OpenPopup<KeUIRewardPreview>(KeDefine::UI_REWARD_PREVIEW, this);
    preview->InitRwd(group, false);
    preview->SetDescText(GetString(kTextGiftContents));
  }

  // Claims the gift. The window may be gone when the reply arrives, so each touch of it after the
  // wait depends on the context.
  Task<> AttendanceMemorialRewardAsync() {
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, AttendanceMemorialRewardReq{});
    if (result != KTResult::KTR_SUCCESS) {
      // With the layout hidden there is nothing to look at, so a failed claim closes the popup and
      // lets the chain go on.
      if (context.IsValid()) Close();
      co_return;
    }

    Data().AttendanceMemorial->SetLastReward(res->last_reward_date);
    // Applied before the window is checked: the gains belong to the account whether or not anyone
    // is still looking.
    const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
    if (!context.IsValid()) {
      // Without a window to present the gift, the gains are told as plain messages.
      changes->DrawPlusDeltaMessages(true);
      co_return;
    }
    // This popup stays open beneath the presentation and closes with it, which holds back the next
    // link of the chain until the gift has been seen.
    KeUIManager::Instance()
        .OpenBody<KeUIMemorialRewardBase>("Attendance/PopUP_Memorial_RewardBase")
        ->Init(MemorialGift::Split(changes->GenerateRwdItems(true), Data().User->VipLv.Value()))
        ->SetCloseAction(Guarded([this] { Close(); }));
  }

  Handle<Node> goLayoutView;
  Handle<Node> trVip;
  Handle<Node> trVipRewardRoot;
  Handle<Text> txRewardWillAt;
};

KEST_REGISTER(KeUISMemorialDayRewardCell, KeAssetUI) { KEST_FIELDS(m_trIconRoot); }
KEST_REGISTER(KeUIMemorialDayReward, KeUILoginPopup) {
  KEST_FIELDS(goLayoutView, trVip, trVipRewardRoot, txRewardWillAt);
  KEST_HANDLERS(OnBtnRewardBox);
}

}  // namespace kest
