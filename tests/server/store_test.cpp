#include "engine/async/clock.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "protocol/shop_event/paid_shop.h"
#include "server/events.h"
#include "shared_rules/buy_limit.h"
#include "support/server_test.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::test {
namespace {

using server::Call;
using ServerStore = ServerTest;

// One product of the store's tables, and what its purchase delivers at once.
struct Product {
  std::string kind;
  int rowId;
  std::string productId;
  int vipExp;
  // Mails that the purchase sends: the contents, and a pass's first day.
  std::size_t mails;
};

List<Product> EveryProduct(const KeTableSet& tables) {
  List<Product> products;
  for (const auto& row : tables.ShopDia())
    products.push_back({"diamonds", row->Id, row->GoogleProductID, row->VipExp, 1});
  for (const auto& row : tables.ShopPackage())
    products.push_back({"package", row->Id, row->GoogleProductID, row->VipExp, 1});
  for (const auto& row : tables.ShopPeriod())
    products.push_back({"period pass", row->Id, row->GoogleProductID, row->VipExp, 2});
  for (const auto& row : tables.ShopTrigger())
    products.push_back({"offer", row->Id, row->GoogleProductID, row->VipExp, 1});
  for (const auto& row : tables.Pass())
    products.push_back({"battle pass", row->Id, row->GoogleProductID, row->VipExp, 0});
  return products;
}

// All the VIP experience earned, over the levels too.
int VipExpOf(Call& call) {
  int exp = call.user.vip_exp;
  for (const auto& level : call.tables.Vip()) exp += level->Id < call.user.vip_lv ? level->Exp : 0;
  return exp;
}

// Whatever the store sells delivers what it shows at once, and once, however often the store tells of the order.
TEST_F(ServerStore, EveryProductDeliversItsPartsAtOnceAndOnce) {
  LogInDemo();
  const auto products = EveryProduct(Tables());
  ASSERT_FALSE(products.empty());
  int order = 0;
  for (const Product& product : products) {
    SCOPED_TRACE(Format("{0} {1}", product.kind, product.rowId));
    // A fresh account for each, so that no earlier purchase, running pass or VIP ceiling stands in the way.
    Game().Edit([&](Call& call) {
      call.account.mail_list.clear();
      call.account.pass_list.clear();
      call.account.shop_period_list.clear();
      call.user.vip_lv = 1;
      call.user.vip_exp = 0;
      call.account.shop_trigger = Share(ShopTriggerProto{.meta_id = product.rowId, .buy_end_at = call.now + 3600});
    });
    const server::StorePurchase purchase{
        .orderId = Format("order-{0}", ++order), .productId = product.productId, .rowId = product.rowId};
    for (int told = 0; told < 2; ++told) Game().Edit([&](Call& call) { call.Raise(purchase); });
    const auto [vipExp, mails] =
        Game().Read([](Call& call) { return std::pair{VipExpOf(call), call.account.mail_list.size()}; });
    EXPECT_EQ(vipExp, product.vipExp);
    EXPECT_EQ(mails, product.mails);
  }
}

std::int64_t At(int month, int day, int hour, int minute = 0, int second = 0) {
  return DateTime(2026, month, day, hour, minute, second).ToUnixSeconds();
}

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kWeek = 7 * kDay;

// A limit's period holds the moment given and turns at midnight of the base time zone, a week's as Monday begins.
TEST(BuyLimit, PeriodsTurnAtMidnightOfTheBaseZone) {
  struct Case {
    const char* what;
    std::int64_t time;
    std::int64_t reset;
    int zone;
    std::int64_t start;
  };
  // 2026-01-12 is a Monday.
  const Case cases[] = {
      {"a day's last second at +9", At(1, 7, 14, 59, 59), kDay, 9, At(1, 6, 15)},
      {"a day's first second at +9", At(1, 7, 15), kDay, 9, At(1, 7, 15)},
      {"a late purchase at UTC", At(1, 7, 23, 7), kDay, 0, At(1, 7, 0)},
      {"a Sunday night at -5", At(1, 12, 4, 59), kWeek, -5, At(1, 5, 5)},
      {"a Monday's first second at -5", At(1, 12, 5), kWeek, -5, At(1, 12, 5)},
      {"a Wednesday at UTC", At(1, 14, 12), kWeek, 0, At(1, 12, 0)},
      {"before 1970's first Monday", 0, kWeek, 0, -3 * kDay},
      {"a limit that never starts again", At(1, 7, 23, 7), 0, 0, At(1, 7, 23, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuyLimitPeriodStart(c.time, c.reset, c.zone), c.start);
    if (c.reset > 0) EXPECT_EQ(BuyLimitResetsAt(c.time, c.reset, c.zone), c.start + c.reset);
  }
}

// Bought late in a day or a week, a package is for sale again as the next one begins, not a whole period later; the
// record keeps the period's start, from which the store counts down.
TEST_F(ServerStore, ADayOrAWeekLimitTurnsWithTheCalendar) {
  struct Case {
    const char* what;
    int rowId;
    std::int64_t first;
    std::int64_t second;
    int count;
    std::int64_t periodStart;
  };
  const Case cases[] = {
      {"the daily pack after midnight", 2, At(1, 7, 23, 7), At(1, 8, 0, 3), 1, At(1, 8, 0)},
      {"the daily pack twice in a day", 2, At(1, 7, 0, 10), At(1, 7, 23, 50), 2, At(1, 7, 0)},
      {"the weekly hamper on Monday", 3, At(1, 11, 23), At(1, 12, 0, 3), 1, At(1, 12, 0)},
      {"the weekly hamper twice in a week", 3, At(1, 12, 0, 5), At(1, 18, 23, 55), 2, At(1, 12, 0)},
  };
  LogInDemo();
  int order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto row = Tables().ShopPackage()[c.rowId];
    ASSERT_TRUE(row);
    Game().Edit([](Call& call) { call.account.shop_package_list.clear(); });
    for (const std::int64_t at : {c.first, c.second}) {
      Clock::SetUtcSeconds(static_cast<double>(at));
      const server::StorePurchase purchase{
          .orderId = Format("order-{0}", ++order), .productId = row->GoogleProductID, .rowId = row->Id};
      Game().Edit([&](Call& call) { call.Raise(purchase); });
    }
    const auto record = Game().Read(
        [&](Call& call) { return *FindBy(call.account.shop_package_list, &ShopPackageProto::meta_id, c.rowId); });
    EXPECT_EQ(record.buy_cnt, c.count);
    EXPECT_EQ(record.buy_last_reset_at, c.periodStart);
  }
}

// Each day that a pass runs pays by mail: the days she was away come at her next login, and nothing comes twice or
// after its last day.
TEST_F(ServerStore, APeriodPassPaysEveryDayItRuns) {
  const auto pass = Tables().ShopPeriod()[1];
  ASSERT_TRUE(pass);
  const auto days = Tables().ShopPeriodRwd()[pass->DailyRwd];
  ASSERT_TRUE(days);
  const auto dailyMails = [&] {
    return Game().Read([&](Call& call) {
      return std::ranges::count_if(call.account.mail_list,
                                   [&](const auto& mail) { return mail->meta_id == pass->DailyMailID; });
    });
  };
  LogInDemo();
  Game().Edit([](Call& call) {
    call.account.mail_list.clear();
    call.account.shop_period_list.clear();
  });
  Game().Edit([&](Call& call) {
    call.Raise(server::StorePurchase{.orderId = "week", .productId = pass->GoogleProductID, .rowId = pass->Id});
  });
  EXPECT_EQ(dailyMails(), 1) << "the day it was bought";
  PassSeconds(kDay);
  Relogin();
  EXPECT_EQ(dailyMails(), 2);
  Relogin();
  EXPECT_EQ(dailyMails(), 2) << "a day paid twice";

  // Away for three weeks: the five days left of the seven come together, and no more, each naming its own day, dated
  // when they came and with the whole lifetime of a mail that came then.
  PassSeconds(21 * kDay);
  Relogin();
  EXPECT_EQ(dailyMails(), days->Period);
  const auto late = Game().Read([&](Call& call) {
    return call.account.mail_list.Where([&](const auto& mail) { return mail->meta_id == pass->DailyMailID; });
  });
  const auto lifetime = late[0]->expire_at - late[0]->receive_at;
  for (int i = 3; i < late.Count(); ++i) {
    EXPECT_EQ(late[i]->receive_at, late[2]->receive_at) << i;
    EXPECT_EQ(late[i]->expire_at - late[i]->receive_at, lifetime) << i;
    ASSERT_EQ(late[i]->msg_param_list.Count(), 2) << i;
    EXPECT_NE(late[i]->msg_param_list, late[i - 1]->msg_param_list) << i;
  }
  PassSeconds(kDay);
  Relogin();
  EXPECT_EQ(dailyMails(), days->Period);
}

// A premium pass she holds is not sold to her again: the store is refused, nothing changes, and a repeat of the order
// is refused as well.
TEST_F(ServerStore, APremiumPassSheHoldsIsRefused) {
  LogInDemo();
  const auto season = Tables().Pass()[1];
  ASSERT_TRUE(season);
  Game().Edit([&](Call& call) {
    call.account.pass_list.clear();
    call.account.pass_list.push_back(Share(PassProto{.meta_id = season->Id, .is_premium = true}));
  });
  const int vipExp = Game().Read([](Call& call) { return call.user.vip_exp; });
  const server::StorePurchase purchase{.orderId = "again", .productId = season->GoogleProductID, .rowId = season->Id};
  for (int told = 0; told < 2; ++told) {
    KTResult refusal = KTResult::KTR_SUCCESS;
    EXPECT_TRUE(Game().SettlePurchase(session, purchase, &refusal));
    EXPECT_EQ(refusal, KTResult::KTR_SHOP_PACKAGE_BUY_MAX_COUNT);
  }
  EXPECT_EQ(Game().Read([](Call& call) { return call.user.vip_exp; }), vipExp);
}

// What no shop sells, and an order without an id, is refused, so that the store gives the money back, and nothing is
// paid.
TEST_F(ServerStore, ABadOrderIsRefused) {
  LogInDemo();
  const auto diamonds = Tables().ShopDia().Get(0);
  const struct {
    server::StorePurchase purchase;
    KTResult refusal;
  } cases[] = {
      {{.orderId = "no such row", .productId = diamonds->GoogleProductID, .rowId = 999'999},
       KTResult::KTR_SHOP_PACKAGE_BAD_PRODUCT_ID},
      {{.orderId = "no such product", .productId = "nothing", .rowId = diamonds->Id},
       KTResult::KTR_SHOP_PACKAGE_BAD_PRODUCT_ID},
      {{.orderId = "", .productId = diamonds->GoogleProductID, .rowId = diamonds->Id}, KTResult::BadTransactionId},
  };
  const auto holdings = [&] {
    return Game().Read([](Call& call) { return std::pair{VipExpOf(call), call.account.mail_list.size()}; });
  };
  const auto before = holdings();
  for (const auto& [purchase, expected] : cases) {
    SCOPED_TRACE(purchase.orderId);
    KTResult refusal = KTResult::KTR_SUCCESS;
    EXPECT_TRUE(Game().SettlePurchase(session, purchase, &refusal));
    EXPECT_EQ(refusal, expected);
    EXPECT_EQ(holdings(), before);
  }
}

}  // namespace
}  // namespace kest::test
