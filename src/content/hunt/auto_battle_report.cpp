/*
 * Reports what an idle hunt or a fast battle brought: its length, the stage, the equipment sold,
 * the items and the experience. Both Init overloads share InitView and differ only in the VIP
 * bonus, which the fast battle hides. The sales are kept in the window, so that the detail button
 * can hand them to a second popup that breaks them down by grade. A running tutorial is hidden
 * while the report is open, and closing the report brings it back.
 */
#include "content/hunt/auto_battle_report.h"

#include "assets/asset_manager.h"
#include "content/hunt/hunt_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/layout/layout.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_counters.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/balance.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextHours = 2001104, kTextMinutes = 2001105, kTextSeconds = 2001106;
// The names of the higher grades count down from it.
constexpr int kTextFirstGrade = 2001260;
// The most icons, the experience icon included, that are still laid out as a single row.
constexpr int kIconsInARow = 5;

// Takes the gain from the first entry that has one and ignores those after it. Within an entry a
// plain experience change goes before a level change; with neither, the gain is 0.
std::int64_t ExpGained(const List<Ref<LevelChangeBaseProto>>& changes) {
  for (const auto& change : changes) {
    if (change && change->exp_change) return change->exp_change->delta;
    if (change && change->lv_change) return change->lv_change->delta_exp;
  }
  return 0;
}

void SetTutorialVisibility(bool visible) {
  if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().SetVisibility(visible);
}

}  // namespace

// Which tutorial counts as the explanation is set in the constants table.
bool IsHuntRewardExplained() {
  return KeTutorialManager::Instance().IsCompleteTutorial(
      KeTableManager::Instance().GameConstant()->ShowIdleRewardPopup);
}

std::string HuntDurationText(int seconds) {
  const auto part = [](int count, int unit) { return Format("{0:D2}{1}", count, GetString(unit)); };
  // 7325 seconds are 2 hours and 2 minutes, and the last 5 seconds are dropped. Exactly 3600 still
  // shows its zero minutes, while 125 seconds show as 2 minutes and 5 seconds.
  const int hours = seconds / 3600, minutes = seconds % 3600 / 60;
  if (hours != 0) return part(hours, kTextHours) + part(minutes, kTextMinutes);
  return (minutes != 0 ? part(minutes, kTextMinutes) : "") + part(seconds % 60, kTextSeconds);
}

KEST_REGISTER(KeUIAutoBattleReport, KeUIWindow) {
  KEST_FIELDS(m_txDuration, m_txAvgTime, m_txHuntStage, m_txSellGold, m_txVipHuntExp, m_txVipHuntGold, VipBuff,
              m_goReward, m_goFullDesc);
  KEST_HANDLERS(OnClickDetail, OnBtnOK);
}

void KeUIAutoBattleReport::OnStart() {
  // Tied to the closing itself and not to the OK button, so both steps run however the window is
  // closed.
  OnCloseAsObservable().Subscribe(this, [] {
    SetTutorialVisibility(true);
    KeHuntManager::Instance().EndRewardReport();
  });
}

void KeUIAutoBattleReport::OnSetupView() { SetTutorialVisibility(false); }

void KeUIAutoBattleReport::Init(const HuntRewardRes& rewardRes, const KeUserDataChangeset& changeset) {
  InitView(rewardRes, changeset);
  ShowVipBonus();
}

void KeUIAutoBattleReport::Init(const FastHuntRewardRes& fastRewardRes, const KeUserDataChangeset& changeset) {
  InitView(fastRewardRes, changeset);
  VipBuff->SetActive(false);
}

// Works for any response with the fields named here, which the two hunt responses share.
template <class Response>
void KeUIAutoBattleReport::InitView(const Response& res, const KeUserDataChangeset& changeset) {
  m_txDuration->SetText(HuntDurationText(res.hunt_time));
  m_txAvgTime->SetText(std::to_string(res.battle_average_time) + GetString(kTextSeconds));
  // Without a row for the stage, the text keeps what it had.
  if (const auto stage = KeTableManager::Instance().Hunt()[KeDataManager::ClearHuntID()]) {
    m_txHuntStage->SetText(GetString(stage->Name));
  }
  sales = res.sell_equip_list;
  ShowSales();
  UpdateReward(changeset, ExpGained(res.level_change_list));
}

void KeUIAutoBattleReport::ShowSales() {
  std::int64_t gold = 0;
  // A null entry adds nothing to the total.
  for (const auto& sale : sales) gold += sale ? sale->auto_sell_gold : 0;
  m_txSellGold->SetText(ToNumberString(gold));
  const bool hasBag = KeTableManager::Instance().InvenEquSlot().Has(KeDataManager::Instance().User->EquipSlotId);
  // The notice needs gold from sales, a slot row for the player and a failed ReqCheckEquSlot. That
  // check comes last, so it is not run when one of the others already rules the notice out.
  m_goFullDesc->SetActive(gold > 0 && hasBag && !KeUIUtils::ReqCheckEquSlot());
}

void KeUIAutoBattleReport::ShowVipBonus() {
  const auto vip = KeTableManager::Instance().Vip()[KeDataManager::Instance().User->VipLv.Value()];
  // The buff is hidden both without a VIP row and when the row grants nothing. Hiding comes before
  // the return, so that a missing row does not leave it on show.
  VipBuff->SetActive(vip && (vip->HuntExp > 0 || vip->HuntGold > 0));
  if (!vip) return;
  m_txVipHuntExp->SetText(Format("+ {0}%", vip->HuntExp));
  m_txVipHuntGold->SetText(Format("+ {0}%", vip->HuntGold));
}

void KeUIAutoBattleReport::UpdateReward(const KeUserDataChangeset& changeset, std::int64_t exp) {
  const Handle<Node> root = m_goReward->GetNode();
  // Cleared first, since the number of children decides the layout below.
  KeAssetManager::Instance().PutAssetChild(root);
  for (const auto& reward : changeset.GenerateRwdItems(false)) {
    KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, root,
                              EItemIconOptions::StyleSubInfoRed);
  }
  // The experience icon is added even for a gain of 0, and it counts for the layout: four rewards
  // and it make a row of five, while a fifth reward turns the row into a grid.
  const auto expIcon = KeUIUtils::CreateItemCell<KeUISIconExp>(root, KeDefine::ITEM_ICON_EXP);
  expIcon->SetCount(exp);
  expIcon->SetSubInfoStyle(1);
  // A few are centred; more fill rows from the left.
  m_goReward->Edit().kind = root->ChildCount() <= kIconsInARow ? LayoutKind::Row : LayoutKind::Grid;
}

void KeUIAutoBattleReport::OnClickDetail() {
  if (sales.IsNull()) return;
  // The list must be in place before the popup sets up its view, which reads it then to fill the
  // slots.
  KeUIManager::Instance().OpenPopup<KeUIAutoBattleSell>(KeDefine::UI_AUTO_BATTLE_SELL)->Init(sales);
}

KEST_REGISTER_RECORD(AutoBattleSellSlot) { KEST_FIELDS(SellCount, AutoGold, GoldCount); }
KEST_REGISTER(KeUIAutoBattleSell, KeUIWindow) { KEST_FIELDS(autoSellSlots); }

void KeUIAutoBattleSell::OnSetupView() {
  for (int i = 0; i < autoSellSlots.Count(); ++i) {
    const AutoBattleSellSlot& slot = autoSellSlots[i];
    // Slot i stands for grade i + 1, whatever the order of the list. The name ids run the other
    // way: slot 2 is grade 3, named by 2001260 - 2 = 2001258. A grade without sales shows a count
    // of 0 and hides its gold.
    const auto sale = autoSellList.Find([&](const auto& entry) { return entry && entry->grade == i + 1; });
    const std::int64_t gold = sale ? sale->auto_sell_gold : 0;
    slot.SellCount->SetText(Format("{0} X {1}", GetString(kTextFirstGrade - i), sale ? sale->count : 0));
    slot.AutoGold->SetActive(gold > 0);
    slot.GoldCount->SetText(ToNumberString(gold));
  }
}

}  // namespace kest
