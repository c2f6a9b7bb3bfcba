/*
 * Decides which paid packages and pop-up banners the shop may show, and keeps the count of
 * purchases. KeShopPackage joins the table's rows with the player's records; a banner that leads
 * to the package shop asks it in turn, so that it does not advertise what is off sale or sold out.
 * Banners hidden for today are kept in the device's preferences, as a comma-separated list beside
 * the day it belongs to. Both GetAvailableItems and SetNotToday of the banners start by clearing a
 * list from another day.
 */
#include "data/shop/package_data.h"

#include "core/config/config.h"
#include "core/define/preference_keys.h"
#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/text/strings.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/json_helper.h"

namespace kest {
namespace {

// "12,15" gives two ids. Dropping the empty parts makes an empty preference an empty list and not
// one blank id.
List<std::string> GetLocalBannerIds() {
  return Split(Preferences::GetString(KeDefine::PrefKey_ShopBannerNotToday), ',', EmptyParts::Drop);
}

void SetLocalBannerIds(const List<std::string>& ids) {
  Preferences::SetString(KeDefine::PrefKey_ShopBannerNotToday, Join(ids, ","));
  Preferences::Save();
}

// Forgets the banners that were hidden on another day.
void ClearShopBannerNotToday() {
  const int today = KeTime::NowOnServerTimeZone().DayOfYear();
  if (Preferences::GetInt(KeDefine::PrefKey_ShopBannerClearAt) == today) return;
  // Without the new day stored, the next call today would empty the list again and bring back
  // banners that were just hidden.
  Preferences::SetInt(KeDefine::PrefKey_ShopBannerClearAt, today);
  SetLocalBannerIds({});
}

bool AdvertisesPackage(const ShopPopupProto& banner) {
  const auto target = static_cast<ShortCutType>(banner.short_cut);
  return target == ShortCutType::SC_Shop_Main || target == ShortCutType::SC_Shop_Package;
}

}  // namespace

void KeShopPackage::Update(const List<Ref<ShopPackageProto>>& records) { DataUserList = WithoutNulls(records); }

void KeShopPackage::UpdateBuyCount(int id, int buyCount) {
  // Touches only the count and raises no event, unlike Record. A package with no record yet gets
  // one.
  FindOrAdd(DataUserList, &ShopPackageProto::meta_id, id)->buy_cnt = buyCount;
}

void KeShopPackage::Record(const ShopPackageProto& bought) {
  const auto stored = FindOrAdd(DataUserList, &ShopPackageProto::meta_id, bought.meta_id);
  stored->buy_cnt = bought.buy_cnt;
  stored->buy_last_reset_at = bought.buy_last_reset_at;
  // Raised after the writes, so that a listener reads the new count.
  KeDataManager::Instance().Events->PaidShopChanged.OnNext();
}

Ref<ShopPackageProto> KeShopPackage::GetUserData(int id) const {
  return FindOrBlank(DataUserList, &ShopPackageProto::meta_id, id);
}

bool KeShopPackage::IsAvailable(int itemId) const {
  return IsAvailable(KeTableManager::Instance().ShopPackage()[itemId]);
}

bool KeShopPackage::IsAvailable(Ref<KeTableShopPackageData> row) const {
  if (!row) return false;
  if (!KeTime::GetIsInProgress(JsonHelper::GetDateTime(row->StartAt), JsonHelper::GetDateTime(row->EndAt)))
    return false;
  // A row has one product id for each kind of store. An empty id for the store of this build means
  // that the package is not sold there.
  return !(KeConfigManager::Current().Use3rdShop ? row->ThirdProductID : row->GoogleProductID).empty();
}

bool KeShopPackage::IsCanBuy(int itemId) const {
  const auto row = KeTableManager::Instance().ShopPackage()[itemId];
  // A BuyMax of 0 sets no limit. With a BuyMax of 3, a count of 2 may still buy and a count of 3
  // may not. An unknown id cannot be bought.
  return row && (row->BuyMax == 0 || GetPaidCount(itemId) < row->BuyMax);
}

// The row must not be null here, unlike in IsAvailable.
bool KeShopPackage::CheckResetPackage(Ref<KeTableShopPackageData> row) const {
  return row->BuyResetTime != 0 || IsCanBuy(row->Id);
}

List<Ref<KeTableShopPackageData>> KeShopPackage::GetAvailableItems(EShopType shopType) const {
  return KeTableManager::Instance().ShopPackage().FindAll(
      [&](const auto& row) { return row->ShopTab == shopType && IsAvailable(row) && CheckResetPackage(row); });
}

void KeShopBanner::Update(const List<Ref<ShopPopupProto>>& banners) { PopupItems = WithoutNulls(banners); }

List<Ref<ShopPopupProto>> KeShopBanner::GetAvailableItems() const {
  // Has to come before the ids are read, or those of an earlier day would still hide their
  // banners. It may write to the preferences, though this method is const.
  ClearShopBannerNotToday();
  const auto hidden = GetLocalBannerIds();
  return PopupItems.Where(
      [&](const auto& item) { return IsAvailable(item) && !hidden.Contains(std::to_string(item->meta_id)); });
}

bool KeShopBanner::IsAvailable(Ref<ShopPopupProto> item) const {
  const DateTime now = KeTime::NowOnServerTimeZone();
  // A start or end of 0 leaves that side open. Both limits belong to the period: a banner still
  // shows at the very moment of end_at.
  if (item->start_at > 0 && KeTime::ConvertToLocalTime(item->start_at) > now) return false;
  if (item->end_at > 0 && KeTime::ConvertToLocalTime(item->end_at) < now) return false;

  const KeDataManager& data = KeDataManager::Instance();
  const int level = data.User->Lv.Value();
  // An lv_max of 0 sets no upper limit: with 10 and 0 every level from 10 passes, while with 10
  // and 20 level 21 does not.
  if (level < item->lv_min || (item->lv_max > 0 && level > item->lv_max)) return false;
  // Only for the two package targets is short_cut_item_id read as the id of a package.
  if (!AdvertisesPackage(*item)) return true;
  return data.ShopPackage->IsAvailable(item->short_cut_item_id) && data.ShopPackage->IsCanBuy(item->short_cut_item_id);
}

void KeShopBanner::SetNotToday(int bannerId) {
  // Midnight may have passed since the banner came up.
  ClearShopBannerNotToday();
  auto hidden = GetLocalBannerIds();
  const std::string id = std::to_string(bannerId);
  if (!hidden.Contains(id)) hidden.push_back(id);
  SetLocalBannerIds(hidden);
}

std::string KeShopData::GetProductID(Ref<KeTableShopPackageData> row) { return row->GoogleProductID; }
std::string KeShopData::GetProductID(Ref<KeTableShopPeriodData> row) { return row->GoogleProductID; }

}  // namespace kest
