/*
 * Drives one renewal bar for several shops from a KeRefreshShopKind, which says which table rows
 * and which count to read. The count lives in the player's data: SetCount writes the property that
 * Follow subscribes to, and so price and buttons change without a direct call. Follow also stores
 * the fields, so it must come before ShowButtons and ShowTimes.
 */
#include "shop/currency/refresh_shop_bar.h"

#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "shop/currency/refresh_times.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextFreeRefreshIn = 2000778;
constexpr int kTextPricesResetIn = 2001890;

// Gives 0 for a cost that is not a material, or for a material without a row.
int CostIconId(const KeTableShopRefreshData& row) {
  if (row.CostType != CostType::Material) return 0;
  const auto material = KeTableManager::Instance().ItemMat()[row.CostItem];
  return material ? material->Icon : 0;
}

}  // namespace

namespace KeRefreshShops {
// A bar keeps only a reference to its kind, so these must live as long as any bar does. The count
// is a pointer to a member, applied to the current user at each call.
const KeRefreshShopKind General{EShopRefreshType::GENERAL, EShopType::GENERAL, &KeUserData::ShopGeneralRefreshCount,
                                kTextFreeRefreshIn};
const KeRefreshShopKind Pvp{EShopRefreshType::PVP, EShopType::PVP, &KeUserData::ShopPvpRefreshCount,
                            kTextFreeRefreshIn};
const KeRefreshShopKind Guild{EShopRefreshType::GUILD, EShopType::GUILD, &KeUserData::ShopGuildRefreshCount,
                              kTextFreeRefreshIn};
const KeRefreshShopKind Defense{EShopRefreshType::DEFENSE, EShopType::DEFENSE, &KeUserData::ShopDefenseRefreshCount,
                                kTextFreeRefreshIn};
const KeRefreshShopKind Vip{EShopRefreshType::VIP, EShopType::VIP, &KeUserData::ShopVipRefreshCount, kTextPricesResetIn,
                            /*isFirstRenewalFree=*/false};
}  // namespace KeRefreshShops

Ref<KeTableShopRefreshData> KeRefreshShopBar::Row() const {
  return KeTableManager::Instance().ShopRefresh().Find([this](const auto& row) { return row->ShopTab == kind.tab; });
}

int KeRefreshShopBar::Count() const { return ((*KeDataManager::Instance().User).*kind.count).Value(); }

void KeRefreshShopBar::SetCount(int count) const { ((*KeDataManager::Instance().User).*kind.count).Set(count); }

std::int64_t KeRefreshShopBar::NextPrice() const {
  // The price depends on the renewals already made; when the table has no next cost it comes out
  // as 0.
  const auto cost = KeTableManager::Instance().ShopRefreshCost().GetNextCost(kind.refresh, Count());
  return cost ? cost->ReqVal : 0;
}

Disposable KeRefreshShopBar::Follow(Handle<Component> owner, Fields shown) {
  fields = std::move(shown);
  // The callback holds this bar by its address, so the bar must neither move nor die while the
  // subscription lasts.
  return ((*KeDataManager::Instance().User).*kind.count).Subscribe(owner, [this](int) {
    if (const auto row = Row()) KeUIUtils::SetCostTypeIcon(fields.costIcon, row->CostType, CostIconId(*row));
    fields.cost->SetText(ToNumberString(NextPrice()));
    ShowButtons();
  });
}

void KeRefreshShopBar::ShowButtons() const {
  // Returns before the free button and its timer are dereferenced, since a shop without a free
  // renewal has neither.
  if (!kind.isFirstRenewalFree) return;
  KeShopRefreshTimes::ShowRenewalButtons(Count(), *fields.free, *fields.dayTimerGroup, *fields.paid);
}

void KeRefreshShopBar::ShowTimes() const {
  const auto row = Row();
  if (!row) return;
  // One reading of the clock serves both timers, so they cannot disagree about the moment.
  const DateTime now = KeTime::NowOnServerTimeZone();
  fields.goodsTimer->SetText(KeShopRefreshTimes::GoodsTurnText(*row, now));
  fields.dayTimer->SetText(
      GetString(kind.dayText, KeUIUtils::ConvertRemainDateTime(KeShopRefreshTimes::NextShopDay(*row, now))));
}

void KeRefreshShopBar::AskToRenew(Handle<KeUIWindow> parent, int question, std::function<void()> renew) const {
  const auto row = Row();
  if (!row) return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT, parent);
  if (!popup) return;
  popup->SetText(GetString(question), {}, KeShopRefreshTimes::RenewalNote(kind.refresh, kind.tab));
  // The price is read as the popup opens; a count that changes later does not alter what it shows.
  popup->SetCost(row->CostType, NextPrice(), row->CostItem);
  popup->SetOnConfirm(std::move(renew));
}

bool KeRefreshShopBar::CanPayNext() const {
  // A free renewal passes before any row or balance is looked at. Without a row there is no
  // currency to check, and a paid one is refused.
  if (IsNextFree()) return true;
  const auto row = Row();
  return row && KeUIUtils::ReqCheckUserData(row->CostType, row->CostItem, NextPrice(), true);
}

}  // namespace kest
