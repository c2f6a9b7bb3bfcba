/*
 * Draws the player's level against the number of rows in the VIP table, and leads on to the
 * benefits window or the diamond shop. Setup fixes the top level first, then fills the list of
 * benefits and the level part; a refresh redraws both from the user data. The level part is a free
 * function that works on the widgets passed to it and keeps no state.
 */
#include "shop/vip/vip.h"

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/vip/vip_exp_gauge.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/text.h"
#include "ui/utils/shortcuts.h"
#include "ui/widgets/vip_name.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIBenefitsMain;

namespace {

constexpr int kTextExpToNextLevel = 2000266;

}  // namespace

KEST_REGISTER(KeUIVip, KeUIWindow) {
  KEST_FIELDS(m_txExpRemaining, m_goStartVip, m_goNextVip, m_SliderExp);
  KEST_FIELDS_OF(m_VipInfo, m_goVipInfo, m_goCurrVip, m_BtnNextLv, m_BtnPrevLv, m_trTextPos);
  KEST_HANDLERS(OnBtnVipBouns, OnBtnDiaShop, OnBtnNextLv, OnBtnPrevLv, Close);
}

void DrawVipLevel(Handle<Text> remaining, Handle<Slider> slider, Handle<KeUIVipName> current, Handle<KeUIVipName> next,
                  int maxVipLv) {
  const int level = Data().User->VipLv.Value();
  const KeVipProgress progress = KeVipProgress::Of(level, Data().User->VipExp.Value());
  // With 120 gathered of 500 the text gets 380 and the bar 0.24. Failing either test blanks the
  // text and fills the bar, but the next badge depends on the level alone.
  const bool isBelowTop = level < maxVipLv && !progress.isTop;
  remaining->SetText(isBelowTop ? GetString(kTextExpToNextLevel, ToNumberString(progress.needed - progress.exp))
                                : std::string());
  slider->SetValue(isBelowTop ? progress.fraction : 1.0f);
  current->SetLevel(level);
  // The badge of the next level, up to the top one.
  const bool hasNext = level < maxVipLv;
  next->GetNode()->SetActive(hasNext);
  if (hasNext) next->SetLevel(level + 1);
}

void KeUIVip::OnSetupView() {
  // The top must be known before anything is drawn: at its default of 0 the next button would be
  // off and the bar full at any level.
  m_iMaxVipLv = Tables().Vip().Count();
  m_VipInfo.InitVipInfo(m_iMaxVipLv);
  m_VipInfo.SetVipInfo();
  m_VipInfo.m_goVipInfo->SetActive(true);
  DrawLevel();
}

void KeUIVip::Init(std::function<void()> shop) {
  showDiamonds = std::move(shop);
  // Without this, a later opening that skips Init would still follow the old callback.
  SetCloseAction(Guarded([this] { showDiamonds = nullptr; }));
}

void KeUIVip::Refresh() {
  DrawLevel();
  m_VipInfo.SetVipInfo();
}

void KeUIVip::DrawLevel() { DrawVipLevel(m_txExpRemaining, m_SliderExp, m_goStartVip, m_goNextVip, m_iMaxVipLv); }

// The benefits window may be behind this popup already: then closing it is the way back.
void KeUIVip::OnBtnVipBouns() {
  if (KeUIManager::Instance().WindowOf<KeUIBenefitsMain>()) return Close();
  if (!KeUIUtils::RequireScreen(KeDefine::UI_BENEFIT_MAIN)) return;
  KeUIManager::Instance().OpenBody(KeDefine::UI_BENEFIT_MAIN, Handle<KeUIWindow>(this));
}

void KeUIVip::OnBtnDiaShop() {
  // The copy keeps the callback alive while it runs, even if the member is cleared meanwhile.
  if (const auto show = showDiamonds) {
    show();
    return Close();
  }
  if (const auto shop = KeUIManager::Instance().OpenBody<KeUIShopPayMain>(KeDefine::UI_SHOP_PAY_MAIN))
    shop->Init(EShopType::DIAMOND, 0);
}

}  // namespace kest
