/*
 * Shows the daily exchange of diamonds for gold and sends a confirmed purchase. The VIP level sets
 * the day's maximum, and the count left then selects the price and the gold of the next exchange;
 * both values arrive through subscriptions to the user data. A purchase applies the server's
 * changes to that data and does not touch the component. Apart from this, a routine counts down to
 * the next midnight of the base time zone.
 */
#include "shop/currency/shop_gold_exchange.h"

#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop.h"
#include "shared_rules/daily_tickets.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/texts.h"
#include "ui/widgets/vip_name.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTriesADay = 2003299;
constexpr int kTextLeftToday = 2003300;
constexpr int kTextAskExchange = 2003303;
constexpr int kTextResetIn = 2001888;

Task<> BuyGoldAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, ShopGoldBuyReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->item_change_list)->Apply()->DrawPlusDeltaMessages(true);
}

}  // namespace

KEST_REGISTER(KeUISShopGoldExchange, Component) {
  KEST_FIELDS(m_goVipLv, m_txTryCount, m_txGoldCount, m_txGoldPrice, m_txBuyCount, m_txRefreshTimer, m_goBuyBtn);
  KEST_HANDLERS(OnBtnBuy);
}

void KeUISShopGoldExchange::SetGoldExchangeShop() {
  const auto subscriptions = PrepareSubscription(this);
  // The level is subscribed before the count, because ShowNextExchange works with the maximum that
  // ShowVipLevel stores.
  Data().User->VipLv.Subscribe(this, [this](int level) { ShowVipLevel(level); }).AddTo(*subscriptions);
  Data().User->GoldBuy.Subscribe(this, [this](int left) { ShowNextExchange(left); }).AddTo(*subscriptions);
}

void KeUISShopGoldExchange::ShowVipLevel(int level) {
  m_goVipLv->SetLevel(level);
  m_iGoldExchangeMaxCount = DailyTickets(Tables(), TokenType::GoldBuy, level);
  m_txTryCount->SetText(GetString(kTextTriesADay, m_iGoldExchangeMaxCount));
}

// Once none are left, the last exchange of the day stays on show.
void KeUISShopGoldExchange::ShowNextExchange(int left) {
  // With a maximum of 5 and 3 left, index is 2, the third exchange. With 0 left it would be 5,
  // past the last one, and drops to 4.
  int index = m_iGoldExchangeMaxCount - left;
  if (index >= m_iGoldExchangeMaxCount) index = m_iGoldExchangeMaxCount - 1;
  const auto gold = Tables().ShopGold()[Data().User->Lv.Value()];
  // Cost rows are keyed from 1 but the gold list from 0, so index 2 reads cost row 3 and Gold[2].
  const auto cost = Tables().ShopGoldCost()[index + 1];
  m_iReqDiaCount = cost ? cost->ReqDia : 0;
  // The amount is 0 when the level has no row or index lies outside its list. A maximum of 0 with
  // 0 left gives index -1, which this also covers.
  const int amount = gold && index >= 0 && index < gold->Gold.Count() ? gold->Gold[index] : 0;
  m_txGoldPrice->SetText(ToNumberString(m_iReqDiaCount));
  m_txGoldCount->SetText(ToNumberString(amount));
  m_txBuyCount->SetText(GetString(kTextLeftToday, ToNumberString(left), m_iGoldExchangeMaxCount));
  m_goBuyBtn[0]->SetActive(left != 0);
  m_goBuyBtn[1]->SetActive(left == 0);
}

void KeUISShopGoldExchange::OnBtnBuy() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextAskExchange));
  alert->SetCost(CostType::DiaFreeFirst, m_iReqDiaCount);
  alert->SetOnConfirm([] { BuyGoldAsync(); });
}

void KeUISShopGoldExchange::OnEnable() {
  // At 15:30 on the 4th this gives 00:00 on the 5th.
  refreshTime = KeTime::NowOnBaseTimeZone().AddDays(1).Date();
  StartRoutine(CountDownToReset());
}

Routine KeUISShopGoldExchange::CountDownToReset() {
  while (true) {
    // A tab left open past midnight moves on to the following one instead of counting towards a
    // time already gone.
    if (refreshTime < KeTime::NowOnBaseTimeZone()) refreshTime = KeTime::NowOnBaseTimeZone().AddDays(1).Date();
    m_txRefreshTimer->SetText(GetString(kTextResetIn, KeUIUtils::ConvertRemainDateTime(refreshTime)));
    co_await Delay(1.0);
  }
}

}  // namespace kest
