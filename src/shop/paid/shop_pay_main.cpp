/*
 * Runs the paid shop's window: it picks a tab, shows that tab's panel and has the panel fill
 * itself. Init only stores the wanted tab and package id; OnSetupView then settles on a tab that
 * can be shown and switches its toggle on, and OnTab carries later changes to FillTab. The current
 * tab, eShopType, is shared by all of this, and the package panels ask for it too, so it has to be
 * set before a panel is filled. Purchase and pass events redraw only the parts they concern, while
 * the window is open.
 */
#include "shop/paid/shop_pay_main.h"

#include "core/config/config.h"
#include "core/define/asset_paths.h"
#include "data/data_events.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"
#include "home/bars/money_info.h"
#include "shop/paid/shop_banner.h"
#include "shop/paid/shop_diamond.h"
#include "shop/paid/shop_package.h"
#include "shop/paid/shop_period.h"
#include "shop/paid/shop_purchase.h"
#include "shop/paid/shop_trigger.h"
#include "shop/vip/vip.h"
#include "tables/catalogue/shop_rows.h"
#include "ui/utils/shortcuts.h"
#include "ui/widgets/vip_name.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIBenefitsMain;

KEST_REGISTER(KeUIShopPayMain, KeUIWindow) {
  KEST_FIELDS(m_PackageShop, m_Daily, m_Weekly, m_DiaShop, m_PeriodShop, m_tgPeriodShop, m_TriggerShop, m_tgTriggerShop,
              m_tgPackageShop, m_tgDaily, m_tgWeekly, m_tgDiaShop, m_MoneyInfo, m_BtnVipInfo, m_txExpRemaining,
              m_goStartVip, m_goNextVip, m_SliderExp, m_go3rdShopBtn, m_goFooterRoom);
  KEST_HANDLERS(OnBtnPackage, OnBtnDaily, OnBtnWeekly, OnBtnDiaShop, OnBtnPeriodShop, OnBtnTriggerShop, OnBtnDia,
                OnBtnVipInfo, OnBtnVipBouns, OnBtn3rdShop, Close);
}

Handle<KeUIShopPayMain> KeUIShopPayMain::Init(EShopType type, int itemId) {
  // Stores the request and draws nothing; OnBtnVipInfo below calls Refresh on the handle it
  // returns.
  eShopType = type;
  shortcutItemId = itemId;
  return Handle<KeUIShopPayMain>(this);
}

void KeUIShopPayMain::OnStart() {
  KeUIWindow::OnStart();
  // Lets the advertisements appear once more after this start.
  isPopupShown = false;
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // A reward claimed in the pass above takes its mark away here.
  Data().Events->PassChanged.Subscribe(this, [this] {
    if (IsOpened()) UpdateBattlePassNew();
  });
  // What the store sells again or no more, told as it settles a purchase made here or on another device.
  Data().Events->PaidShopChanged.Subscribe(this, [this] {
    if (!IsOpened()) return;
    UpdatePackageShopUI();
    UpdatePeroidShopUI();
  });
}

bool KeUIShopPayMain::FooterMenuEnabled() const { return FooterOfWindowBelow(); }

void KeUIShopPayMain::OnSetupView() {
  // Set before the subscriptions below, whose callback reads it.
  m_iMaxVipLv = Tables().Vip().Count();
  // A purchase's VIP experience is hers as the store settles it: the level on show follows.
  const auto drawLevel = [this](auto) {
    DrawVipLevel(m_txExpRemaining, m_SliderExp, m_goStartVip, m_goNextVip, m_iMaxVipLv);
  };
  SubscribeUntilUnload(Data().User->VipExp, drawLevel);
  SubscribeUntilUnload(Data().User->VipLv, drawLevel);
  m_goFooterRoom->SetActive(FooterMenuEnabled());
  m_go3rdShopBtn->SetActive(KeConfigManager::Current().Use3rdShop);
  const bool hasOffer = Data().ShopTrigger->IsEnableShopTrigger();
  m_tgTriggerShop->GetNode()->SetActive(hasOffer);
  // A tab that this window lacks, or an offer that has ended, shows the packages.
  if (!ToggleOf(eShopType) || (eShopType == EShopType::TRIGGER && !hasOffer)) eShopType = EShopType::PACKAGE;
  const Handle<Toggle> toggle = ToggleOf(eShopType);
  // A toggle that's already on has no change to report, so its tab is filled here. Otherwise
  // switching it on leads to the fill.
  if (toggle->IsOn()) return FillTab(eShopType);
  toggle->SetIsOn(true);
}

// The toggle that the group switches off changes nothing.
void KeUIShopPayMain::OnTab(bool isOn, EShopType type) {
  if (!isOn) return;
  eShopType = type;
  FillTab(type);
}

// The types that fall through to the end must have a package panel: packages, daily and weekly.
void KeUIShopPayMain::FillTab(EShopType type) {
  if (type == EShopType::DIAMOND) return SetDiaItemShop(false);
  if (type == EShopType::PERIOD) return SetPeriodShop();
  if (type == EShopType::TRIGGER) {
    SetShopUI(EShopType::TRIGGER);
    return m_TriggerShop->SetShopTriggerShop();
  }
  UpdatePackageShopItemList(type);
}

Handle<Toggle> KeUIShopPayMain::ToggleOf(EShopType type) const {
  switch (type) {
    case EShopType::PACKAGE: return m_tgPackageShop;
    case EShopType::DAILY: return m_tgDaily;
    case EShopType::WEEKLY: return m_tgWeekly;
    case EShopType::DIAMOND: return m_tgDiaShop;
    case EShopType::PERIOD: return m_tgPeriodShop;
    case EShopType::TRIGGER: return m_tgTriggerShop;
    default: return nullptr;
  }
}

Handle<KeUISShopPackage> KeUIShopPayMain::PackagePanelOf(EShopType type) const {
  switch (type) {
    case EShopType::PACKAGE: return m_PackageShop;
    case EShopType::DAILY: return m_Daily;
    case EShopType::WEEKLY: return m_Weekly;
    default: return nullptr;
  }
}

// An id given with another tab waits for the first fill of a package list.
void KeUIShopPayMain::UpdatePackageShopItemList(EShopType sType) {
  SetShopUI(sType);
  // Only the package tab brings up the advertisements; daily and weekly don't.
  if (sType == EShopType::PACKAGE) ShowPopupBanner();
  PackagePanelOf(sType)->SetPackageShop(shortcutItemId);
  // Used up by this fill, so coming back to a package list later doesn't scroll again.
  shortcutItemId = 0;
}

void KeUIShopPayMain::SetPeriodShop() {
  SetShopUI(EShopType::PERIOD);
  m_PeriodShop->SetPeriodShop();
}

void KeUIShopPayMain::UpdatePeroidShopUI() {
  // Skipped on other tabs, as choosing the tab fills it afresh.
  if (eShopType == EShopType::PERIOD) m_PeriodShop->SetPeriodShop();
}

void KeUIShopPayMain::ShowPopupBanner() {
  if (isPopupShown) return;
  List<Ref<ShopPopupProto>> banners = Data().ShopBanner->GetAvailableItems();
  // With nothing to advertise the flag stays unset, so the next fill of the package tab asks
  // again. It's set only once a popup has really opened.
  if (banners.empty()) return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIPopupShopBanner>(KeDefine::UI_SHOP_BANNER);
  if (!popup) return;
  popup->Init(std::move(banners));
  isPopupShown = true;
}

void KeUIShopPayMain::UpdatePackageShopUI() {
  // Passes 0 so that a purchase doesn't scroll the list. Tabs without a package panel are left
  // alone.
  if (const auto panel = PackagePanelOf(eShopType)) panel->SetPackageShop(0);
}

void KeUIShopPayMain::UpdateBattlePassNew() { m_PackageShop->UpdateBattlePassNew(); }

void KeUIShopPayMain::OnBtnDia() {
  eShopType = EShopType::DIAMOND;
  shortcutItemId = 0;
  Refresh();
}

void KeUIShopPayMain::SetShopUI(EShopType shopType) {
  // Hides every balance first; the two diamond balances are then switched on for the diamond tab
  // alone, so the order matters.
  m_MoneyInfo->HideAllView();
  m_MoneyInfo->goDiaFreeInfo->SetActive(shopType == EShopType::DIAMOND);
  m_MoneyInfo->goDiaNonFreeInfo->SetActive(shopType == EShopType::DIAMOND);
  m_DiaShop->GetNode()->SetActive(shopType == EShopType::DIAMOND);
  m_PeriodShop->GetNode()->SetActive(shopType == EShopType::PERIOD);
  m_TriggerShop->GetNode()->SetActive(shopType == EShopType::TRIGGER);
  for (const EShopType tab : {EShopType::PACKAGE, EShopType::DAILY, EShopType::WEEKLY})
    PackagePanelOf(tab)->GetNode()->SetActive(shopType == tab);
}

void KeUIShopPayMain::SetDiaItemShop(bool bReset) {
  SetShopUI(EShopType::DIAMOND);
  m_BtnVipInfo->SetActive(true);
  DrawVipLevel(m_txExpRemaining, m_SliderExp, m_goStartVip, m_goNextVip, m_iMaxVipLv);
  m_DiaShop->SetDiaShop(bReset);
}

void KeUIShopPayMain::OnBtnVipInfo() {
  // If the VIP window is already open, closing this one takes the place of opening a second.
  if (KeUIManager::Instance().WindowOf<KeUIVip>()) return Close();
  const auto vip = KeUIManager::Instance().OpenPopup<KeUIVip>(KeDefine::UI_VIP_GUIDE);
  if (vip)
    vip->Init(Guarded([this] {
      // Runs when the VIP window calls back, and brings an open shop to its diamond tab with no
      // package to scroll to.
      if (IsOpened()) Init(EShopType::DIAMOND, 0)->Refresh();
    }));
}

void KeUIShopPayMain::OnBtnVipBouns() {
  // Stops here when the screen's requirement isn't met.
  if (!KeUIUtils::RequireScreen(KeDefine::UI_BENEFIT_MAIN)) return;
  KeUIManager::Instance().OpenBody(KeDefine::UI_BENEFIT_MAIN);
}

void KeUIShopPayMain::OnBtn3rdShop() {
  // The button's visibility follows Use3rdShop, while the request depends on this separate
  // setting.
  if (KeConfigManager::Current().UseNerion()) KeShopPurchase::RequestPayCenter();
}

}  // namespace kest
