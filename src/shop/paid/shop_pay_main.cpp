#include "shop/paid/shop_pay_main.h"

#include "core/config/config.h"
#include "core/define/asset_paths.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"
#include "home/bars/money_info.h"
#include "shop/paid/shop_diamond.h"
#include "shop/paid/shop_purchase.h"
#include "shop/vip/vip.h"
#include "tables/catalogue/shop_rows.h"
#include "ui/utils/shortcuts.h"
#include "ui/widgets/vip_name.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIBenefitsMain;
class KeUIGachaMain;

namespace {

bool ShowsFooterOf(EUIOpenType layer) {
  return layer == EUIOpenType::Body || layer == EUIOpenType::BattleLayer1 || layer == EUIOpenType::BattleLayer2 ||
         layer == EUIOpenType::BattleLayer3;
}

}  // namespace

KEST_REGISTER(KeUIShopPayMain, KeUIWindow) {
  KEST_FIELDS(m_DiaShop, m_tgDiaShop, m_MoneyInfo, m_BtnVipInfo, m_txExpRemaining, m_goStartVip, m_goNextVip,
              m_SliderExp, m_go3rdShopBtn, m_goFooterRoom);
  KEST_HANDLERS(OnBtnDiaShop, OnBtnDia, OnBtnVipInfo, OnBtnVipBouns, OnBtn3rdShop, Close);
}

Handle<KeUIShopPayMain> KeUIShopPayMain::Init(EShopType type, int itemId) {
  eShopType = type;
  shortcutItemId = itemId;
  return Handle<KeUIShopPayMain>(this);
}

void KeUIShopPayMain::OnStart() {
  KeUIWindow::OnStart();
  isPopupShown = false;
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // The gacha shows the diamonds bought here.
  OnCloseAsObservable().Subscribe(this, [] { KeUIManager::Instance().Refresh<KeUIGachaMain>(); });
}

bool KeUIShopPayMain::FooterMenuEnabled() const {
  for (const Handle<KeUIWindow> window : FromPrevWindowToRoot()) {
    if (window && ShowsFooterOf(window->OpenType)) return window->FooterMenuEnabled();
  }
  return false;
}

void KeUIShopPayMain::OnSetupView() {
  m_iMaxVipLv = Tables().Vip().Count();
  m_goFooterRoom->SetActive(FooterMenuEnabled());
  m_go3rdShopBtn->SetActive(KeConfigManager::Current().Use3rdShop);
  // TODO(KeUISShopPackage): the package, daily, weekly, period and trigger tabs; until then every opening shows
  // the diamonds.
  eShopType = EShopType::DIAMOND;
  if (m_tgDiaShop->IsOn()) return SetDiaItemShop(false);
  m_tgDiaShop->SetIsOn(true);
}

void KeUIShopPayMain::OnBtnDiaShop(bool isOn) {
  if (!isOn) return;
  eShopType = EShopType::DIAMOND;
  SetDiaItemShop(false);
}

void KeUIShopPayMain::OnBtnDia() {
  eShopType = EShopType::DIAMOND;
  shortcutItemId = 0;
  Refresh();
}

void KeUIShopPayMain::SetShopUI(EShopType shopType) {
  m_MoneyInfo->HideAllView();
  m_MoneyInfo->goDiaFreeInfo->SetActive(shopType == EShopType::DIAMOND);
  m_MoneyInfo->goDiaNonFreeInfo->SetActive(shopType == EShopType::DIAMOND);
  m_DiaShop->GetNode()->SetActive(shopType == EShopType::DIAMOND);
}

void KeUIShopPayMain::SetDiaItemShop(bool bReset) {
  SetShopUI(EShopType::DIAMOND);
  m_BtnVipInfo->SetActive(true);
  DrawVipLevel(m_txExpRemaining, m_SliderExp, m_goStartVip, m_goNextVip, m_iMaxVipLv);
  m_DiaShop->SetDiaShop(bReset);
}

void KeUIShopPayMain::OnBtnVipInfo() {
  if (KeUIManager::Instance().WindowOf<KeUIVip>()) return Close();
  KeUIManager::Instance().OpenPopup(KeDefine::UI_VIP_GUIDE);
}

void KeUIShopPayMain::OnBtnVipBouns() {
  if (!KeUIUtils::RequireScreen(KeDefine::UI_BENEFIT_MAIN)) return;
  KeUIManager::Instance().OpenBody(KeDefine::UI_BENEFIT_MAIN);
}

void KeUIShopPayMain::OnBtn3rdShop() {
  if (KeConfigManager::Current().UseNerion()) KeShopPurchase::RequestPayCenter();
}

}  // namespace kest
