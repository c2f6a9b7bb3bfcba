/*
 * Keeps the player's passes, period products, trigger offers and VIP records, and raises shared
 * events for many of their changes. Whole lists from the server replace the stored ones, while a
 * single pass or period product is written into the record already held. For the refresh shops it
 * marks which are due and turns the server's goods into table rows. Trigger offers wait in a list,
 * from which GetTriggerPopupInfo moves one at a time into BaseShopTriggerData, the current offer.
 */
#include "data/shop/shop_data.h"

#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "protocol/shop_event/shop_refresh.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

void TellPassChanged() { KeDataManager::Instance().Events->PassChanged.OnNext(); }

// Screens hold the stored record, so it is overwritten and not replaced.
template <class Record>
void Store(List<Ref<Record>>& records, const Ref<Record>& record) {
  // A null changes nothing in the list, but the callers raise their event all the same.
  if (!record) return;
  if (const auto stored = FindBy(records, &Record::meta_id, record->meta_id)) {
    *stored = *record;
  } else {
    records.push_back(record);
  }
}

}  // namespace

Ref<PassProto> KeShopPass::Get(int id) const { return FindBy(ShopPassUserDataList, &PassProto::meta_id, id); }
void KeShopPass::Update(const List<Ref<PassProto>>& passes) {
  ShopPassUserDataList = WithoutNulls(passes);
  TellPassChanged();
}

void KeShopPass::Update(Ref<PassProto> pass) {
  Store(ShopPassUserDataList, pass);
  TellPassChanged();
}

// Raises no event, unlike the other changes to a pass. The result is the stored record itself, or
// null when the id is unknown.
Ref<PassProto> KeShopPass::UpdateStep(int id, int freeStep, int premiumStep) {
  const auto pass = Get(id);
  if (!pass) return nullptr;
  pass->free_step = freeStep;
  pass->premium_step = premiumStep;
  return pass;
}

void KeShopPass::UpdatePoint(int id, int point) {
  if (const auto pass = Get(id)) pass->pass_point = point;
  TellPassChanged();
}

void KeShopPass::SetPremiumPass(int id) {
  // A pass that is not in the list is added, so the purchase is not lost, whereas UpdatePoint
  // passes over an unknown id.
  FindOrAdd(ShopPassUserDataList, &PassProto::meta_id, id)->is_premium = true;
  TellPassChanged();
}

Ref<ShopPeriodProto> KeShopPeriod::Get(int id) const {
  return FindBy(ShopPeriodUserDataList, &ShopPeriodProto::meta_id, id);
}
void KeShopPeriod::Update(const List<Ref<ShopPeriodProto>>& periods) { ShopPeriodUserDataList = WithoutNulls(periods); }
void KeShopPeriod::Update(Ref<ShopPeriodProto> period) {
  Store(ShopPeriodUserDataList, period);
  KeDataManager::Instance().Events->PaidShopChanged.OnNext();
}

List<Ref<KeTableShopRefreshResourceData>> KeShopRefresh::GetRefreshResourceDataList(
    const List<Ref<ShopRefreshResourceProto>>& goods) {
  List<Ref<KeTableShopRefreshResourceData>> rows;
  for (const auto& item : WithoutNulls(goods)) {
    const auto row = KeTableManager::Instance().ShopRefreshResource()[item->resource_id];
    // A row must also belong to the shop that the goods name; otherwise it is skipped, as an
    // unknown id is.
    if (row && static_cast<int>(row->ShopRefresh) == item->refresh_id) rows.push_back(row);
  }
  // The Id settles equal rates, whose order this sort would otherwise leave open: the pairs (5,
  // 2), (1, 9), (5, 1) come out as (1, 9), (5, 1), (5, 2).
  std::ranges::sort(rows, {}, [](const auto& row) { return std::pair(row->Rate, row->Id); });
  return rows;
}

void KeShopRefresh::SetDue(EShopRefreshType shop, bool isDue) {
  if (isDue) {
    due.insert(shop);
  } else {
    due.erase(shop);
  }
}

Ref<ShopTriggerProto> KeShopTrigger::Get(int id) const {
  return FindBy(ShopTriggerUserDataList, &ShopTriggerProto::meta_id, id);
}
void KeShopTrigger::Update(const List<Ref<ShopTriggerProto>>& offers) {
  ShopTriggerUserDataList = WithoutNulls(offers);
}

void KeShopTrigger::SetTriggerShopData(Ref<ShopTriggerProto> trigger) {
  // A null is stored too and leaves no current offer. The event comes after the change, so that
  // listeners find the new state.
  BaseShopTriggerData = std::move(trigger);
  KeDataManager::Instance().Events->TriggerOfferChanged.OnNext();
}

bool KeShopTrigger::IsEnableShopTrigger() const {
  // The end is not included: at buy_end_at itself the offer is over.
  return BaseShopTriggerData &&
         KeTime::NowOnServerTimeZone() < KeTime::ConvertToLocalTime(BaseShopTriggerData->buy_end_at);
}

Ref<ShopTriggerProto> KeShopTrigger::GetTriggerPopupInfo() {
  // One offer at a time: while the current one can still be bought, the others wait in the list in
  // their order.
  if (ShopTriggerUserDataList.empty() || IsEnableShopTrigger()) return nullptr;
  // Taken off the list as it is presented, so that an offer bought or ended is not offered again.
  const auto offer = ShopTriggerUserDataList.front();
  ShopTriggerUserDataList.erase(ShopTriggerUserDataList.begin());
  SetTriggerShopData(offer);
  return offer;
}

void KeVipBenefit::UpdateShopVipExp(Ref<ShopVipExpProto> shopVipExp) {
  // A null leaves the record known so far in place.
  if (shopVipExp) ShopVipExp = shopVipExp;
}

void KeVipBenefit::UpdateShopVipFund(Ref<ShopVipFundProto> shopVipFund) {
  if (shopVipFund) ShopVipFund = shopVipFund;
}

}  // namespace kest
