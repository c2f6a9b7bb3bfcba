#include "character/gacha/gacha_main.h"

#include "character/gacha/gacha_reward.h"
#include "character/gacha/gacha_reward_info.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/shop/gacha_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/shop_event/gacha.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/table_manager.h"
#include "ui/purchase/buy_alert.h"
#include "ui/purchase/cost.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUIGachaMain, KeUIMain) {
  KEST_FIELDS(goGachaCell, goScreenLock, m_txtName, m_txtDesc, m_CostOne, m_CostTen, m_CostTicket, m_imgIcon);
  KEST_HANDLERS(OnBtnClose, OnBtnRewardPreview, OnBtnPickOne, OnBtnPickTen, OnBtnPickTicket, OnClickLeftArrow,
                OnClickRightArrow);
}

Handle<KeUIGachaMain> KeUIGachaMain::Init(GachaType gachaType, int gachaID) {
  selectedGachaType = gachaType;
  selectedGachaID = gachaID;
  if (!gachaInfoList.empty()) SelectPreselection();
  return this;
}

void KeUIGachaMain::OnSetupView() {
  goScreenLock->SetActive(false);
  SetGachaInfoList();
  SelectPreselection();
}

void KeUIGachaMain::SelectPreselection() {
  const GachaInfo wanted{selectedGachaType, selectedGachaID};
  if (!gachaInfoList.Contains(wanted) && !gachaInfoList.empty()) {
    selectedGachaType = gachaInfoList[0].type;
    selectedGachaID = gachaInfoList[0].id;
  }
  ShowSelected();
}

void KeUIGachaMain::SetGachaInfoList() {
  gachaInfoList.clear();
  for (const auto& row : KeTableManager::Instance().GachaRegular()) {
    gachaInfoList.push_back({GachaType::GachaRegular, row->Id});
  }
}

void KeUIGachaMain::ShowSelected() {
  const auto row = KeDataManager::Instance().Gacha->GetGachaRegularData(selectedGachaID);
  goGachaCell->SetActive(row != nullptr);
  if (!row) return;
  const KeGachaData& gacha = *KeDataManager::Instance().Gacha;
  m_txtName->SetText(gacha.GetName(GachaType::GachaRegular, row->Id));
  m_txtDesc->SetText(gacha.GetDesc(GachaType::GachaRegular, row->Id));
  KeUIUtils::SetImage(row->Icon, m_imgIcon);
  m_CostOne->SetCost(row->CostType, row->CostVal, row->CostItem);
  m_CostTen->SetCost(row->CostType, row->MultiCostVal, row->CostItem);
  m_CostTicket->SetAsset(CostType::Material, row->CostMaterial);
}

void KeUIGachaMain::Step(int delta) {
  if (gachaInfoList.empty() || goScreenLock->IsActive()) return;
  const int at = gachaInfoList.IndexOf(GachaInfo{selectedGachaType, selectedGachaID});
  const int count = gachaInfoList.Count();
  const auto& next = gachaInfoList[((at + delta) % count + count) % count];
  selectedGachaType = next.type;
  selectedGachaID = next.id;
  ShowSelected();
}

void KeUIGachaMain::OnClickLeftArrow() { Step(-1); }
void KeUIGachaMain::OnClickRightArrow() { Step(1); }
void KeUIGachaMain::OnBtnPickOne() {
  const auto row = KeDataManager::Instance().Gacha->GetGachaRegularData(selectedGachaID);
  if (row) Confirm(GachaPickType::SinglePick, row->CostType, row->CostVal, row->CostItem);
}

void KeUIGachaMain::OnBtnPickTen() {
  const auto row = KeDataManager::Instance().Gacha->GetGachaRegularData(selectedGachaID);
  if (row) Confirm(GachaPickType::MultiPick, row->CostType, row->MultiCostVal, row->CostItem);
}

// A ticket pays for one pull, or for a whole multi pull once there are enough of them.
void KeUIGachaMain::OnBtnPickTicket() {
  const auto row = KeDataManager::Instance().Gacha->GetGachaRegularData(selectedGachaID);
  if (!row) return;
  const auto own = KeDataManager::Instance().GetOwnAsset(CostType::Material, row->CostMaterial);
  const bool multi = row->MultiMatCnt > 0 && own >= row->MultiCostMatVal;
  Confirm(multi ? GachaPickType::TicketMultiPick : GachaPickType::TicketPick, CostType::Material,
          multi ? row->MultiCostMatVal : row->CostMatVal, row->CostMaterial);
}

// The alert refuses a price the player cannot pay, so only affordable pulls reach the server.
void KeUIGachaMain::Confirm(GachaPickType pickType, CostType costType, int cost, int costItem) {
  if (goScreenLock->IsActive()) return;
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetCost(costType, cost, costItem);
  alert->SetOnConfirm(Guarded([this, pickType, costType, cost, costItem] {
    // Kept for picking again from the rewards.
    KeDataManager::Instance().LastPickGachaData = Share(KeGachaPickData{.gachaType = selectedGachaType,
                                                                        .pickType = pickType,
                                                                        .id = selectedGachaID,
                                                                        .costType = costType,
                                                                        .costItem = costItem,
                                                                        .cost = cost});
    PickAsync(pickType);
  }));
}
void KeUIGachaMain::OnBtnRewardPreview() {
  const auto row = KeDataManager::Instance().Gacha->GetGachaRegularData(selectedGachaID);
  const auto pools = row ? KeTableManager::Instance().RewardGroup()[row->RwdGrp] : nullptr;
  if (!pools) return;
  const auto preview = KeUIManager::Instance().OpenPopup<KeUIGachaRewardInfo>(KeDefine::UI_GACHA_REWARD_PREVIEW);
  if (preview) preview->InitRwd(pools, GachaType::GachaRegular, row->Id);
}

void KeUIGachaMain::OnBtnClose() { KeGameStateManager::Instance().ChangeState(EGameState::Home); }

Task<> KeUIGachaMain::PickAsync(GachaPickType pickType) {
  if (goScreenLock->IsActive()) co_return;
  goScreenLock->SetActive(true);
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GachaRegularPickReq{.meta_id = selectedGachaID, .pick_type = pickType});
  if (context.IsValid()) goScreenLock->SetActive(false);
  if (result != KTResult::KTR_SUCCESS) {
    // A pull that never happened is not one to repeat.
    KeDataManager::Instance().LastPickGachaData = nullptr;
    co_return;
  }
  KeDataManager::Instance().Gacha->UpdateUserData(res->change_list);
  const auto changes = KeUserDataChangeset::New(res->item_change_list);
  changes->Add(res->multi_bonus_item_change_list);
  changes->Apply();
  if (!context.IsValid()) co_return;
  const auto mainChanges = KeUserDataChangeset::New(res->item_change_list);
  const auto bonusChanges = KeUserDataChangeset::New(res->multi_bonus_item_change_list);
  const bool single = pickType == GachaPickType::SinglePick || pickType == GachaPickType::TicketPick ||
                      pickType == GachaPickType::SalePick;
  const auto reward = KeUIManager::Instance().OpenPopup<KeUIGachaReward>(
      single ? KeDefine::UI_GACHA_NORMAL_SUCCESS : KeDefine::UI_GACHA_GREAT_SUCCESS, this);
  if (reward) {
    reward->Init(mainChanges->GenerateRwdItemsForceExpand(), bonusChanges->GenerateRwdItemsForceExpand());
  }
  ShowSelected();
}

}  // namespace kest
