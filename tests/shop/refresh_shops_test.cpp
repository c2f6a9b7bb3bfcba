#include <algorithm>
#include <set>

#include "core/define/preference_keys.h"
#include "core/time/time.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/io/preferences.h"
#include "protocol/shop_event/shop_refresh.h"
#include "server/call.h"
#include "server/server_rules/refresh_shop_state.h"
#include "shop/currency/refresh_times.h"
#include "support/game_test.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest::test {
namespace {

constexpr int kTextRedrawsTheSame = 2009101;

// One of the five shops whose goods the server draws: how a player opens it, and the count it shows.
struct RefreshShop {
  const char* name;
  EShopRefreshType refresh;
  EShopType tab;
  std::vector<const char*> taps;
  ReactiveProperty<int> KeUserData::* count;
  // The VIP shop has no free renewal.
  bool hasFreeRenewal = true;
  const char* paidRenewal = "OnBtnRefresh";
};

const std::vector<RefreshShop>& Shops() {
  static const std::vector<RefreshShop> shops{
      {"general", EShopRefreshType::GENERAL, EShopType::GENERAL, {"OnBtnShop"}, &KeUserData::ShopGeneralRefreshCount},
      {"arena", EShopRefreshType::PVP, EShopType::PVP, {"OnBtnShop", "m_tgPvpShop"}, &KeUserData::ShopPvpRefreshCount},
      {"guild",
       EShopRefreshType::GUILD,
       EShopType::GUILD,
       {"OnBtnAcademy", "OnBtnGuildShop"},
       &KeUserData::ShopGuildRefreshCount},
      {"defence",
       EShopRefreshType::DEFENSE,
       EShopType::DEFENSE,
       {"OnBtnQuest", "Defense/Open", "OnBtnExchange"},
       &KeUserData::ShopDefenseRefreshCount},
      {"VIP",
       EShopRefreshType::VIP,
       EShopType::VIP,
       {"OnBtnBenefit", "VipShop"},
       &KeUserData::ShopVipRefreshCount,
       /*hasFreeRenewal=*/false},
  };
  return shops;
}

class ShopDays : public GameTest, public ::testing::WithParamInterface<RefreshShop> {
 protected:
  ShopDays() : GameTest({.demo = true}) {
    Preferences::SetInt(KeDefine::PrefKey_VIPGradeShowCount, 99);
    Login();
  }

  // The server's renewals of the shop: `count` of them, made at `at` (Unix seconds).
  void SetServerRenewals(int count, std::int64_t at) {
    const int id = static_cast<int>(GetParam().refresh);
    Server().game.Edit([&](server::Call& call) {
      const auto state = FindOrAdd(call.account.shop_refresh_list, &ShopRefreshProto::refresh_id, id);
      state->turn_renew_cnt = count;
      if (at > 0) state->refresh_at = at;
    });
  }
  int Shown() const { return (*Data().User.*GetParam().count).Value(); }
  // What the server offers in the shop now.
  std::set<int> ServerGoods() {
    const int id = static_cast<int>(GetParam().refresh);
    return Server().game.Read([&](server::Call& call) {
      std::set<int> goods;
      for (const auto& item : call.State<server::RefreshShopState>().goods) {
        if (item->refresh_id == id) goods.insert(item->resource_id);
      }
      return goods;
    });
  }
};

// At a new shop day every shop shows the count that the server answers, not one of its own.
TEST_P(ShopDays, ANewShopDayShowsTheServersRenewalCount) {
  const RefreshShop& shop = GetParam();
  SetServerRenewals(2, 0);
  for (const char* tap : shop.taps) Tap(tap);
  WaitUntil([&] { return Shown() == 2; }, "the server's count");

  // Past the next shop day; the server has counted one renewal of the new day already.
  const auto row =
      KeTableManager::Instance().ShopRefresh().Find([&](const auto& each) { return each->ShopTab == shop.tab; });
  ASSERT_TRUE(row);
  const DateTime now = KeTime::NowOnServerTimeZone();
  const double newDay = Clock::UtcSeconds() + (KeShopRefreshTimes::NextShopDay(*row, now) - now).TotalSeconds() + 1;
  SetServerRenewals(1, static_cast<std::int64_t>(newDay));
  Clock::SetUtcSeconds(newDay + 1);
  WaitUntil([&] { return Shown() == 1 && Hooks().Count<ShopRefreshInfoReq>() >= 2; }, "the new day's count");
  Linger(2);
  EXPECT_EQ(Shown(), 1);
  if (shop.hasFreeRenewal) {
    EXPECT_TRUE(Visible("OnBtnRefresh"));
    EXPECT_FALSE(Visible("OnBtnRefreshFree"));
  }
}

// A paid renewal that can only draw the goods on show again says so before it is paid for.
TEST_P(ShopDays, APaidRenewalSaysWhenItBringsTheSameGoods) {
  const RefreshShop& shop = GetParam();
  SetServerRenewals(1, 0);
  for (const char* tap : shop.taps) Tap(tap);
  WaitUntil([&] { return Shown() == 1; }, "the server's count");
  const std::set<int> before = ServerGoods();
  Tap(shop.paidRenewal);
  Wait("PopUp_BuyAlert");
  const auto texts = Texts();
  const bool saysTheSame = std::ranges::find(texts, GetString(kTextRedrawsTheSame)) != texts.end();
  Tap("OnBtnOk");
  WaitUntil([&] { return Shown() == 2; }, "the renewal");
  EXPECT_EQ(saysTheSame, ServerGoods() == before);
}

INSTANTIATE_TEST_SUITE_P(, ShopDays, ::testing::ValuesIn(Shops()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::test
