#include "shop/vip/benefits_main.h"

#include "assets/asset_manager.h"
#include "character/interaction/char_interact_manager.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_counters.h"
#include "net/api_server.h"
#include "protocol/shop_event/vip.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/vip/vip.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIHome;

namespace {

constexpr int kTextStepLevel = 2000508;
constexpr int kTextClaimInOrder = 2000504;
constexpr int kTextAskFund = 2000510;
constexpr int kTextFundBought = 2000511;

}  // namespace

KEST_REGISTER(KeUISFundItem, KeAssetUI) {
  KEST_FIELDS(m_goBtnComplete, m_goBtnGetActive, m_goBtnGetUnActive, m_txDesc, m_uiIconDiamond);
  KEST_HANDLERS(OnBtnGet);
}

void KeUISFundItem::SetItem(Ref<KeTableShopVipFundData> fundInfo) {
  if (!fundInfo) return;
  m_tableFund = fundInfo;
  if (const auto element = Tables().RewardElement()[fundInfo->RwdElement]) m_uiIconDiamond->SetCount(element->ValMin);
  m_txDesc->SetText(GetString(kTextStepLevel, fundInfo->Id));
  const ShopVipFundProto& fund = *Data().VipBenefit->ShopVipFund;
  const bool claimed = fund.is_buy && fund.rewarded_meta_id >= fundInfo->Id;
  const bool reached = Data().User->Lv.Value() >= fundInfo->Id;
  m_goBtnComplete->SetActive(claimed);
  m_goBtnGetActive->SetActive(fund.is_buy && !claimed && reached);
  m_goBtnGetUnActive->SetActive(!fund.is_buy || (!claimed && !reached));
}

// Steps are claimed strictly in their order.
void KeUISFundItem::OnBtnGet() {
  Ref<KeTableShopVipFundData> previous;
  for (const auto row : Tables().Fund()) {
    if (row->Id < m_tableFund->Id) previous = row;
  }
  if (previous && Data().VipBenefit->ShopVipFund->rewarded_meta_id != previous->Id)
    return KeUIUtils::DrawLineMsg(GetString(kTextClaimInOrder));
  FundRewardAsync();
}

Task<> KeUISFundItem::FundRewardAsync() {
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(window, ShopVipFundRewardReq{.meta_id = m_tableFund->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  Data().VipBenefit->UpdateShopVipFund(res->shop_vip_fund_info);
  KeUIManager::Instance().Refresh<KeUIBenefitsMain>();
}

KEST_REGISTER(KeUISFund, KeAssetUI) {
  KEST_FIELDS(m_txPrice, m_goBtnBuy, m_goBtnComplete, m_trFundRoot);
  KEST_HANDLERS(OnBtnVipBuy);
}

void KeUISFund::SetFund() {
  const std::string price = ToNumberString(Tables().GameConstant()->ShopVipFundBuyDiaPaidCost);
  m_txPrice->SetText(price);
  const bool bought = Data().VipBenefit->ShopVipFund->is_buy;
  m_goBtnBuy->SetActive(!bought);
  m_goBtnComplete->SetActive(bought);

  KeAssetManager::Instance().PutAssetChild(m_trFundRoot);
  m_ListFundItem.clear();
  for (const auto row : Tables().Fund()) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISFundItem>(EAssetType::UI, KeDefine::UI_BENEFIT_ITEM, m_trFundRoot);
    if (!cell) continue;
    cell->SetItem(row);
    m_ListFundItem.push_back(cell);
  }
}

void KeUISFund::OnBtnVipBuy() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextAskFund));
  alert->SetCost(CostType::DiaPaidOnly, Tables().GameConstant()->ShopVipFundBuyDiaPaidCost);
  alert->SetOnConfirm(Guarded([this] { FundBuyAsync(); }));
}

Task<> KeUISFund::FundBuyAsync() {
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, ShopVipFundBuyReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply();
  Data().VipBenefit->UpdateShopVipFund(res->shop_vip_fund_info);
  KeUIUtils::DrawLineMsg(GetString(kTextFundBought));
  KeUIManager::Instance().Refresh<KeUIBenefitsMain>();
}

KEST_REGISTER(KeUIBenefitsMain, KeUIWindow) {
  KEST_FIELDS(m_uisFund, checkFund);
  KEST_HANDLERS(OnBtnVipInfo, OnBtnDiaShop, Close);
}

void KeUIBenefitsMain::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
  OnCloseAsObservable().Subscribe(this, [] { KeUIManager::Instance().Refresh<KeUIHome>(); });
}

void KeUIBenefitsMain::OnSetupView() {
  // TODO(KeUISVipShop): the VIP shop and VIP exp shop tabs; until they are there, the fund shows.
  CurTab = EBenefitTab::Fund;
  SetTab();
  ShowVIPGradeInfo();
  KeCharInteractManager::Instance().StopInteraction();
}

void KeUIBenefitsMain::SetTab() {
  m_uisFund->GetNode()->SetActive(CurTab == EBenefitTab::Fund);
  checkFund->SetActive(CurTab == EBenefitTab::Fund);
  if (CurTab == EBenefitTab::Fund) m_uisFund->SetFund();
}

// At most so many times on a device, a full day apart by its own clock.
void KeUIBenefitsMain::ShowVIPGradeInfo() {
  const int shown = Preferences::GetInt(KeDefine::PrefKey_VIPGradeShowCount);
  if (shown >= Tables().GameConstant()->VipshopGradePopUpCnt) return;
  const DateTime last = KePlayerPrefs::GetDateTime(KeDefine::PrefKey_VIPGradeShowTime);
  if (DateTime::UtcNow() <= last.AddDays(1)) return;
  KeUIManager::Instance().OpenPopup(KeDefine::UI_VIP_GRADE);
  KePlayerPrefs::SetDateTime(KeDefine::PrefKey_VIPGradeShowTime, DateTime::UtcNow());
  Preferences::SetInt(KeDefine::PrefKey_VIPGradeShowCount, shown + 1);
  Preferences::Save();
}

void KeUIBenefitsMain::OnBtnVipInfo() {
  if (KeUIManager::Instance().WindowOf<KeUIVip>()) return Close();
  KeUIManager::Instance().OpenPopup(KeDefine::UI_VIP_GUIDE);
}

void KeUIBenefitsMain::OnBtnDiaShop() {
  if (const auto shop = KeUIManager::Instance().OpenBody<KeUIShopPayMain>(KeDefine::UI_SHOP_PAY_MAIN))
    shop->Init(EShopType::DIAMOND, 0);
}

}  // namespace kest
