/*
 * Shows a time-limited offer in two places, the shop's trigger tab and a popup, and sells it. Both
 * fill their texts through KeTriggerOfferTexts::Fill, keep the row it returns for the purchase,
 * and count down to timeLimit. They part when the time is up: the tab disables its buy button, the
 * popup closes. The presented offer lives in Data().ShopTrigger, and a successful purchase clears
 * it there through ResetShopTriggerHome.
 */
#include "shop/paid/shop_trigger.h"

#include "assets/asset_manager.h"
#include "core/time/time.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/button.h"
#include "home/lobby/home.h"
#include "shop/paid/package_detail.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/paid/shop_purchase.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Every element that the contents may hold, fixed or drawn, without chances, and the VIP experience, as every other
// card shows it before purchase.
void SetRwd(Handle<Node> root, int groupId, int vipExp) {
  KeAssetManager::Instance().PutAssetChild(root);
  const auto group = Tables().RewardGroup()[groupId];
  // An unknown group gets no icons at all, not even the one for VIP experience.
  if (!group) return;
  const auto show = [&](const List<int>& elements) {
    for (const int id : elements) {
      if (const auto element = Tables().RewardElement()[id])
        KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, root,
                                  EItemIconOptions::StyleSubInfoRed);
    }
  };
  for (const int fixId : group->RwdFix) {
    if (const auto fix = Tables().RewardFix()[fixId]) show(fix->Rwd);
  }
  // Each possible draw gets its own icon: a fixed reward of two elements and a draw among three
  // give five icons.
  for (const int rndId : group->Rwd) {
    if (const auto drawn = Tables().RewardRnd()[rndId]) show(drawn->Rwd);
  }
  ShowVipExpIcon(root, vipExp);
}

bool IsRunning(DateTime timeLimit) {
  // A limit at DateTime::MaxValue gives false, just like one that has passed, so neither starts a
  // countdown.
  return KeTime::NowOnServerTimeZone() < timeLimit && timeLimit < DateTime::MaxValue();
}

}  // namespace

Ref<KeTableShopTriggerData> KeTriggerOfferTexts::Fill(const ShopTriggerProto& offer) const {
  const auto row = Tables().ShopTrigger()[offer.meta_id];
  // Leaves before any text is written; the callers keep the null, and their buy handlers then do
  // nothing.
  if (!row) return nullptr;
  m_txSubTitle->SetText(GetString(row->Name));
  m_txDesc->SetText(GetString(row->Desc));
  m_txPrice->SetText(Format("{0} {1}", row->Price, row->Currency));
  SetRwd(m_trRwdRoot, row->Rwd, row->VipExp);
  return row;
}

DateTime TimeLimitOf(const ShopTriggerProto& offer) {
  // The countdowns subtract NowOnServerTimeZone from this value, so the two have to stay on one
  // clock.
  return KeTime::ConvertToLocalTime(static_cast<double>(offer.buy_end_at));
}

void ResetShopTriggerHome() {
  // The data goes first, so that the lobby no longer finds the offer when it sets its badge again.
  // Without a lobby only the data changes.
  Data().ShopTrigger->SetTriggerShopData(nullptr);
  if (const auto home = KeUIHome::Existing()) home->SetTriggerShop();
}

// Both classes bind the same names to the members nested in texts, and each must have its own
// OnBtnItem and OnClickPolicy.
#define KEST_TRIGGER_FIELDS                              \
  KEST_FIELD_AT("m_txSubTitle", texts.m_txSubTitle);     \
  KEST_FIELD_AT("m_txDesc", texts.m_txDesc);             \
  KEST_FIELD_AT("m_txPrice", texts.m_txPrice);           \
  KEST_FIELD_AT("m_txRemainTime", texts.m_txRemainTime); \
  KEST_FIELD_AT("m_trRwdRoot", texts.m_trRwdRoot);       \
  KEST_HANDLERS(OnBtnItem, OnClickPolicy)

KEST_REGISTER(KeUISShopTrigger, Component) {
  KEST_TRIGGER_FIELDS;
  KEST_FIELDS(m_btnBuy);
}

void KeUISShopTrigger::SetShopTriggerShop() {
  // The countdown of the offer shown before must not run on against the new timeLimit.
  StopAllRoutines();
  const auto offer = Data().ShopTrigger->BaseShopTriggerData;
  triggerData = offer ? texts.Fill(*offer) : nullptr;
  if (!triggerData) return;
  timeLimit = TimeLimitOf(*offer);
  // Undoes the disabling by an earlier countdown or purchase.
  m_btnBuy->SetInteractable(true);
  if (IsRunning(timeLimit)) StartRoutine(UpdateTimer());
}

Routine KeUISShopTrigger::UpdateTimer() {
  while (true) {
    const TimeSpan remaining = timeLimit - KeTime::NowOnServerTimeZone();
    if (remaining.TotalSeconds() <= 0) co_return m_btnBuy->SetInteractable(false);
    texts.m_txRemainTime->SetText(KeUIUtils::ConvertColonRemainDateTime(remaining));
    co_await Delay(1.0);
  }
}

void KeUISShopTrigger::OnBtnItem() {
  if (!triggerData) return;
  // No failure step is given, so after a failure or a cancel the button and the countdown stay as
  // they are. Only a success disables the button and ends the offer.
  KeShopPurchase::RequestPurchase(triggerData->Id, triggerData->GoogleProductID, Guarded([this] {
                                    m_btnBuy->SetInteractable(false);
                                    StopAllRoutines();
                                    ResetShopTriggerHome();
                                  }));
}

KEST_REGISTER(KeUIPopupShopTrigger, KeUIWindow) { KEST_TRIGGER_FIELDS; }

// The tab is a component and not a window, so it names the shop window around it; the popup passes
// itself.
void KeUISShopTrigger::OnClickPolicy() { ShowPurchasePolicy(KeUIManager::Instance().WindowOf<KeUIShopPayMain>()); }

void KeUIPopupShopTrigger::OnClickPolicy() { ShowPurchasePolicy(KeUIWindowRef(this)); }

void KeUIPopupShopTrigger::SetShopTriggerItem(Ref<ShopTriggerProto> trigger) { given = std::move(trigger); }

void KeUIPopupShopTrigger::OnSetupView() {
  StopAllRoutines();
  // The offer given is used up by one setup: a later one, without a new SetShopTriggerItem, shows
  // the presented offer.
  Ref<ShopTriggerProto> offer = std::exchange(given, nullptr);
  if (!offer) offer = Data().ShopTrigger->BaseShopTriggerData;
  triggerData = offer ? texts.Fill(*offer) : nullptr;
  if (!triggerData) return;
  timeLimit = TimeLimitOf(*offer);
  if (IsRunning(timeLimit)) StartRoutine(UpdateTimer());
}

Routine KeUIPopupShopTrigger::UpdateTimer() {
  while (true) {
    const TimeSpan remaining = timeLimit - KeTime::NowOnServerTimeZone();
    if (remaining.TotalSeconds() <= 0) co_return Close();
    texts.m_txRemainTime->SetText(KeUIUtils::ConvertColonRemainDateTime(remaining));
    co_await Delay(1.0);
  }
}

// A failure closes the popup before its box shows; a cancel leaves it open.
void KeUIPopupShopTrigger::OnBtnItem() {
  if (!triggerData) return;
  KeShopPurchase::RequestPurchase(triggerData->Id, triggerData->GoogleProductID, Guarded([this] {
                                    ResetShopTriggerHome();
                                    Close();
                                  }),
                                  Guarded([this] { Close(); }));
}

}  // namespace kest
