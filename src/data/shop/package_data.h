#pragma once

#include <cstdint>
#include <string>

#include "protocol/shop_event/paid_shop.h"
#include "tables/catalogue/kinds.h"

namespace kest {

struct KeTableShopPackageData;
struct KeTableShopPeriodData;

// The packages bought for real money. A push, not a response, tells of each purchase.
class KeShopPackage {
 public:
  void Update(const List<Ref<ShopPackageProto>>& records);
  void UpdateBuyCount(int id, int buyCount);
  // A purchase that the store told of.
  void Record(const ShopPackageProto& bought);

  // A blank record for a package never bought.
  Ref<ShopPackageProto> GetUserData(int id) const;
  int GetPaidCount(int id) const { return GetUserData(id)->buy_cnt; }
  std::int64_t GetLastRest(int id) const { return GetUserData(id)->buy_last_reset_at; }

  // On sale now, in this build's store.
  bool IsAvailable(int itemId) const;
  bool IsAvailable(Ref<KeTableShopPackageData> row) const;
  // Not sold out.
  bool IsCanBuy(int itemId) const;
  // Whether it stays listed: a package that is sold out does when its count will be reset.
  bool CheckResetPackage(Ref<KeTableShopPackageData> row) const;
  List<Ref<KeTableShopPackageData>> GetAvailableItems(EShopType shopType) const;

  List<Ref<ShopPackageProto>> DataUserList;
};

// The banners that pop up in the paid shop.
class KeShopBanner {
 public:
  void Update(const List<Ref<ShopPopupProto>>& banners);
  // Those that apply now and are not hidden for today.
  List<Ref<ShopPopupProto>> GetAvailableItems() const;
  bool IsAvailable(Ref<ShopPopupProto> item) const;
  void SetNotToday(int bannerId);

  List<Ref<ShopPopupProto>> PopupItems;
};

// The id by which the platform sells a product.
namespace KeShopData {

std::string GetProductID(Ref<KeTableShopPackageData> row);
std::string GetProductID(Ref<KeTableShopPeriodData> row);

}  // namespace KeShopData
}  // namespace kest
