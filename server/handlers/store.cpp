#include <optional>

#include "engine/base/log.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "protocol/core/push.h"
#include "protocol/shop_event/pass.h"
#include "protocol/shop_event/shop.h"
#include "server/handler.h"
#include "server/handlers/store_state.h"
#include "server/server_rules/pass_seasons.h"
#include "shared_rules/buy_limit.h"
#include "shared_rules/pass_carry.h"
#include "tables/catalogue/shop_tables.h"

// What the store's purchases pay. The store tells of each purchase by its order, perhaps more than once.
namespace kest::server {
namespace {

constexpr std::size_t kOrdersKept = 256;
// The names of the days, from Monday on, as the mails' arguments name texts.
constexpr int kTextMonday = 2003462;

// Remembers the order; false when it was settled before.
bool IsNewOrder(Call& call, const std::string& orderId) {
  List<NullableString>& settled = call.State<StoreState>().settled_orders;
  if (settled.Contains(orderId)) return false;
  settled.push_back(orderId);
  if (settled.size() > kOrdersKept) settled.erase(settled.begin());
  return true;
}

// Diamonds come by mail.
std::optional<int> PayDiamonds(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.ShopDia()[purchase.rowId];
  if (!row || row->GoogleProductID != purchase.productId) return std::nullopt;
  SendMail(call, row->MailID, RollGroup(call, row->Rwd));
  return row->VipExp;
}

// A package's limit starts again with the next period of its reset time (a day's at midnight of the base time zone),
// and the record keeps the period's start, from which the client counts down. One whose reset time is 0 never starts
// again.
Ref<ShopPackageProto> CountPurchase(Call& call, const KeTableShopPackageData& row) {
  const auto record = FindOrAdd(call.account.shop_package_list, &ShopPackageProto::meta_id, row.Id);
  const std::int64_t periodStart = BuyLimitPeriodStart(call.now, row.BuyResetTime, call.constants.BaseTimeZone);
  const bool isNewPeriod = record->buy_cnt == 0 || (row.BuyResetTime > 0 && record->buy_last_reset_at < periodStart);
  if (isNewPeriod) {
    record->buy_cnt = 0;
    record->buy_last_reset_at = periodStart;
  }
  ++record->buy_cnt;
  return record;
}

// The contents come by mail, and the push tells the client of the new count.
std::optional<int> PayPackage(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.ShopPackage()[purchase.rowId];
  if (!row || row->GoogleProductID != purchase.productId) return std::nullopt;
  const auto record = CountPurchase(call, *row);
  SendMail(call, row->MailID, RollGroup(call, row->Rwd));
  call.Push(ChannelServerProtocol::SHOP_PACKAGE_BUY_NOTI_ID, ShopPackageBuyNoti{.shop_package_info = record});
  return row->VipExp;
}

// When the pass bought last runs out: midnight after its last day, in the base time zone.
std::int64_t PassEndsAt(const Reading& call, const ShopPeriodProto& pass, int days) {
  const std::int64_t start = pass.next_start_at != 0 ? pass.next_start_at : pass.start_at;
  return call.StartOfDay(start) + days * kSecondsPerDay;
}

// A day's mail names its day. One that comes late is dated when it came and keeps its whole lifetime, so that its
// age and the time left read true beside the mails that came on time.
void SendDayMail(Call& call, int mailId, std::int64_t day, Rewards rewards) {
  const auto mail = SendMail(call, mailId, std::move(rewards));
  const DateTime local = DateTime::FromUnixSeconds(static_cast<double>(day)).AddHours(call.constants.BaseTimeZone);
  const int sinceMonday = (local.DayOfWeek() + 6) % 7;
  mail->msg_param_list = {Format("#{0}", kTextMonday + sinceMonday), local.ToString("yyyy-MM-dd")};
}

// Each day that a pass runs pays its reward by mail: the days she was away come at her next request, each in its own
// mail, and none twice.
void PayPassDays(Call& call) {
  for (const auto& pass : call.account.shop_period_list) {
    const auto row = call.tables.ShopPeriod()[pass->meta_id];
    const auto days = row ? call.tables.ShopPeriodRwd()[row->DailyRwd] : nullptr;
    if (!days || days->RwdGrp.empty() || pass->start_at == 0) continue;
    const std::int64_t firstDay = call.StartOfDay(pass->start_at);
    const std::int64_t endsAt = PassEndsAt(call, *pass, days->Period);
    std::int64_t day = pass->reward_at >= firstDay ? call.StartOfDay(pass->reward_at) + kSecondsPerDay : firstDay;
    for (; day <= call.StartOfToday() && day < endsAt; day += kSecondsPerDay) {
      const auto index = static_cast<int>(((day - firstDay) / kSecondsPerDay) % days->RwdGrp.Count());
      SendDayMail(call, row->DailyMailID, day, RollGroup(call, days->RwdGrp[index]));
      pass->reward_at = day;
    }
  }
}

// A pass bought while another runs starts when that one ends.
std::optional<int> PayPass(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.ShopPeriod()[purchase.rowId];
  const auto days = row ? call.tables.ShopPeriodRwd()[row->DailyRwd] : nullptr;
  if (!row || !days || row->GoogleProductID != purchase.productId) return std::nullopt;
  // What the pass owes from before is paid before a new purchase takes its record.
  PayPassDays(call);
  const auto pass = FindOrAdd(call.account.shop_period_list, &ShopPeriodProto::meta_id, row->Id);
  const bool isRunning = pass->start_at != 0 && call.now < PassEndsAt(call, *pass, days->Period);
  if (isRunning) {
    pass->next_start_at = PassEndsAt(call, *pass, days->Period);
  } else {
    *pass = {.meta_id = row->Id, .start_at = call.now};
  }
  SendMail(call, row->MailID, RollGroup(call, row->FirstRwd));
  PayPassDays(call);
  call.Push(ChannelServerProtocol::SHOP_PERIOD_BUY_NOTI_ID, ShopPeriodBuyNoti{.shop_period_info = pass});
  return row->VipExp;
}

// The offer on show, while it lasts, is paid once: then it is gone for good.
std::optional<int> PayOffer(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.ShopTrigger()[purchase.rowId];
  if (!row || row->GoogleProductID != purchase.productId) return std::nullopt;
  const Ref<ShopTriggerProto> offer = call.account.shop_trigger;
  if (!offer || offer->meta_id != row->Id || call.now >= offer->buy_end_at) {
    LogWarning(Format("[Server] the offer {0} was bought after it had ended", row->Id));
    return 0;
  }
  SendMail(call, row->MailID, RollGroup(call, row->Rwd));
  call.account.shop_trigger = Share(ShopTriggerProto{});
  return row->VipExp;
}

void MakePremium(Call& call, int seasonId) {
  FindOrAdd(call.account.pass_list, &PassProto::meta_id, seasonId)->is_premium = true;
  call.Push(ChannelServerProtocol::PASS_PREMIUM_BUY_NOTI_ID, PassPremiumBuyNoti{.meta_id = seasonId});
}

// The premium battle pass of a season; bought in its last day, or once it is over, it holds for the next season too.
std::optional<int> PayBattlePass(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.Pass()[purchase.rowId];
  if (!row || row->GoogleProductID != purchase.productId) return std::nullopt;
  const auto pass = FindBy(call.account.pass_list, &PassProto::meta_id, row->Id);
  // She has it already: the store is told, and gives her money back.
  Require(!pass || !pass->is_premium, KTResult::KTR_SHOP_PACKAGE_BUY_MAX_COUNT);
  MakePremium(call, row->Id);
  if (const auto next = PassCarriesInto(call.tables, *row, SecondsOf(row->EndAt) - call.now))
    MakePremium(call, next->Id);
  return row->VipExp;
}

// Whatever was bought, its VIP experience is hers as it is settled, and the client hears of it then.
void PayVipExp(Call& call, const StorePurchase& purchase, int vipExp) {
  GrantVipExp(call, vipExp);
  call.Push(ChannelServerProtocol::PAYMENT_NOTI_ID,
            PaymentNoti{.payment = Share(PaymentProto{.product_id = purchase.productId}),
                        .vip_lv = call.user.vip_lv,
                        .vip_exp = call.user.vip_exp});
}

}  // namespace

KEST_ON(NewDay) { PayPassDays(call); }

// The package tab's free box, once a day; the day turns at midnight of the base time zone.
KEST_HANDLE(ShopPackageDailyRewardReq) {
  Require(!call.IsToday(call.user.shop_daily_gift_at), KTResult::BadTime);
  Grant(call, RollGroup(call, call.constants.ShopPackageDailyRwdGrp));
  call.user.shop_daily_gift_at = call.now;
  res.shop_daily_gift_at = call.now;
  res.item_change_list = call.TakeChanges();
}

KEST_ON(StorePurchase) {
  // Without an id no repeat could be told from a new order, so it is a bad one, and the store gives the money back.
  Require(!event.orderId.empty(), KTResult::BadTransactionId);
  if (!IsNewOrder(call, event.orderId)) return;
  for (const auto pay : {&PayDiamonds, &PayPackage, &PayPass, &PayOffer, &PayBattlePass}) {
    if (const std::optional<int> vipExp = pay(call, event)) return PayVipExp(call, event, *vipExp);
  }
  // Refused, so that the store gives her money back.
  LogWarning(Format("[Server] the store sold {0} as row {1}, which no shop has", event.productId, event.rowId));
  Refuse(KTResult::KTR_SHOP_PACKAGE_BAD_PRODUCT_ID);
}

}  // namespace kest::server
