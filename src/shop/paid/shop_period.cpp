/*
 * Fills the period pass tab and runs the cards in it. SetPeriodShop copies the table into
 * listItem, and the scroll view's callback hands each card its row through Init. Init joins the
 * row to its rewards and to the player's record and works out expireAt, on which the buttons and
 * the countdown rest. UpdateUI and the UpdateRemainTime routine call each other: the first starts
 * the countdown, and the end of the countdown sets the buttons again.
 */
#include "shop/paid/shop_period.h"

#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "shop/paid/package_detail.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/paid/shop_purchase.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextVipExp = 2002207;
constexpr int kTextLasts = 2003103;
constexpr int kTextDaysAndHours = 2003190;
constexpr int kPreviewSlots = 2;

}  // namespace

KEST_REGISTER(KeUISShopItemPeriod, KeAssetUI) {
  KEST_FIELDS(imgBG, txtTitle, txtDesc, txtPrice, txtVipExp, txtRemainTime, goRemainTime, goBtnBuy, goCompleteBuy,
              goExtension, trFirstRwdGrp, trDailyRwdGrp);
  KEST_HANDLERS(OnClickBuy);
}

void KeUISShopItemPeriod::Init(Ref<KeTableShopPeriodData> row) {
  data = row;
  rwdData = Tables().ShopPeriodRwd()[row->DailyRwd];
  userData = Data().ShopPeriod->Get(row->Id);
  firstRwdGrpData = Tables().RewardGroup()[row->FirstRwd];
  // Only the first daily group is previewed; without a reward row or without groups the daily
  // slots stay hidden.
  dailyRwdGrpData = rwdData && !rwdData->RwdGrp.empty() ? Tables().RewardGroup()[rwdData->RwdGrp[0]] : nullptr;
  const int period = rwdData ? rwdData->Period : 0;
  if (userData) {
    // A next_start_at other than 0 wins over start_at, so that expireAt is the end of the
    // follow-up period. The time of day is cut off and the starting day counts in full: a start on
    // 10 May at 15:00 with a Period of 30 ends on 9 June at 00:00.
    const std::int64_t start = userData->next_start_at != 0 ? userData->next_start_at : userData->start_at;
    expireAt = KeTime::ConvertToLocalTime(static_cast<double>(start), /*useBaseTimeZone=*/true).Date().AddDays(period);
  } else {
    // Without a record the end lies far in the past, which makes the pass buyable and keeps the
    // countdown from starting.
    expireAt = DateTime::MinValue().AddDays(period);
  }
  SetUI();
}

void KeUISShopItemPeriod::OnDisable() {
  StopAllRoutines();
  KeAssetUI::OnDisable();
}

void KeUISShopItemPeriod::SetUI() {
  KeUIUtils::SetImage(data->BG, imgBG);
  txtTitle->SetText(GetString(data->Name));
  txtDesc->SetText(GetString(kTextLasts, rwdData ? rwdData->Period : 0));
  txtVipExp->SetText(GetString(kTextVipExp, ToNumberString(data->VipExp)));
  txtPrice->SetText(Format("{0} {1}", data->Price, data->Currency));
  SetPreview(trFirstRwdGrp, firstRwdGrpData);
  SetPreview(trDailyRwdGrp, dailyRwdGrpData);
  UpdateUI();
}

// The first element of each of the first two fixed rewards.
void KeUISShopItemPeriod::SetPreview(Handle<Node> group, const Ref<KeTableRwdGrpData>& rewards) {
  for (int i = 0; i < kPreviewSlots; ++i) {
    const Handle<Node> slot = group->Find(Format("Row/Slot{0}", i));
    // The index is tested before RwdFix is read, so a group with one fixed reward can fill slot 0
    // and hides slot 1, and a null group hides both.
    const auto fix = rewards && i < rewards->RwdFix.Count() ? Tables().RewardFix()[rewards->RwdFix[i]] : nullptr;
    const auto element = fix && !fix->Rwd.empty() ? Tables().RewardElement()[fix->Rwd[0]] : nullptr;
    slot->SetActive(element != nullptr);
    if (!element) continue;
    slot->Find("txtCount")->Get<Text>()->SetText(Format("x{0}", element->ValMin));
    KeUIUtils::SetRwdTypeIcon(slot->Find("imgIcon")->Get<Image>(), element->Type, element->Par);
  }
}

void KeUISShopItemPeriod::UpdateUI() {
  goRemainTime->SetActive(false);
  const int preBuyDays = rwdData ? rwdData->PreBuyDay : 0;
  const DateTime now = KeTime::NowOnBaseTimeZone();
  // Buying opens PreBuyDay days before the end: with an end on 9 June and a PreBuyDay of 3, from 6
  // June at 00:00.
  const bool canBuy = expireAt.AddDays(-preBuyDays) <= now;
  goBtnBuy->SetActive(canBuy);
  goCompleteBuy->SetActive(!canBuy);
  // Only a pass that still runs is extended: one that has ended is bought anew, from today.
  const bool isRunning = userData && now < expireAt;
  goExtension->SetActive(canBuy && isRunning && userData->next_start_at == 0);
  // A card can be set up again while its countdown runs; stopping first keeps it at one routine.
  StopAllRoutines();
  StartRoutine(UpdateRemainTime());
}

Routine KeUISShopItemPeriod::UpdateRemainTime() {
  // This test ends the mutual calls: once the end has passed, the UpdateUI below starts this
  // routine again and it returns here at once, with the remaining time left hidden.
  if (expireAt <= KeTime::NowOnBaseTimeZone()) co_return;
  while (true) {
    const TimeSpan remaining = expireAt - KeTime::NowOnBaseTimeZone();
    if (remaining.TotalSeconds() <= 0) co_return UpdateUI();
    txtRemainTime->SetText(GetString(kTextDaysAndHours, remaining.Days(), remaining.Hours()));
    goRemainTime->SetActive(true);
    co_await Delay(1.0);
  }
}

void KeUISShopItemPeriod::OnClickBuy() {
  if (data) KeShopPurchase::RequestPurchase(data->Id, KeShopData::GetProductID(data));
}

KEST_REGISTER(KeUISShopPeriod, Component) {
  KEST_FIELDS(scvItem, scvItemEffect, trEmpty);
  KEST_HANDLERS(OnClickPolicy);
}

void KeUISShopPeriod::OnClickPolicy() { ShowPurchasePolicy(KeUIManager::Instance().WindowOf<KeUIShopPayMain>()); }

void KeUISShopPeriod::SetPeriodShop() {
  listItem.clear();
  for (const auto row : Tables().ShopPeriod()) listItem.push_back(row);
  trEmpty->SetActive(listItem.empty());
  scvItem->GetNode()->SetActive(!listItem.empty());
  if (listItem.empty()) return;
  scvItem->SetItems(listItem.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }));
  scvItemEffect->Play();
}

void KeUISShopPeriod::OnUpdateItem(int index, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISShopItemPeriod>() : nullptr;
  if (cell && index < listItem.Count()) cell->Init(listItem[index]);
}

}  // namespace kest
