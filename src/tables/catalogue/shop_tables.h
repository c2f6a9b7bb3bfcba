#pragma once

#include "tables/catalogue/shop_rows.h"
#include "tables/json_table.h"

namespace kest {

// Its rows are in the order of TabOrder.
class KeTableShopPackage : public KeJsonTable<KeTableShopPackageData> {
 public:
  using KeJsonTable::KeJsonTable;

 private:
  void Arrange(std::vector<AnyRow>& rows) const override;
};

class KeTableShopVendorItem : public KeJsonTable<KeTableShopVendorItemData> {
 public:
  using KeJsonTable::KeJsonTable;

  List<Ref<KeTableShopVendorItemData>> GetList(int shopVendorId) const;
};

class KeTableEventShopItem : public KeJsonTable<KeTableEventShopItemData> {
 public:
  using KeJsonTable::KeJsonTable;

  List<Ref<KeTableEventShopItemData>> GetList(int eventShopId) const;
};

class KeTableShopRefreshCost : public KeJsonTable<KeTableShopRefreshCostData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The last row stands in for an unknown id.
  Ref<KeTableShopRefreshCostData> GetData(int id) const;
  // What the next refresh costs after that many; the shop's last row prices all beyond its list.
  Ref<KeTableShopRefreshCostData> GetNextCost(EShopRefreshType shop, int refreshCount) const;
};

// The share that a discount kind of a refreshing shop's list takes off: 1 and 2 index the row's Discount, any other
// kind, or one that the row lacks, takes nothing.
float RefreshGoodsDiscount(const KeTableShopRefreshResourceData& row, int discount);
// One unit at that discount, figured in single precision and cut, as the shop shows it to the player.
int RefreshGoodsPrice(const KeTableShopRefreshResourceData& row, int discount);

}  // namespace kest
