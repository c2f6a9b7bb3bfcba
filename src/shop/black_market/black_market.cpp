/*
 * Shows one pedlar's goods, sells them through the server and counts down to the end of the visit.
 * Init picks the table rows by the vendor's shop_id, and OnSetupView then asks the server how many
 * of each were bought. The rows and those counts stay in separate lists, joined by item id
 * whenever a cell is filled, so each answer ends in FillGoods. Talk and countdown run as routines
 * beside this. The second window only records which user has seen it.
 */
#include "shop/black_market/black_market.h"

#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/io/preferences.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "engine/text/strings.h"
#include "items/tooltips/tooltip_interaction.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_vendor.h"
#include "shop/currency/shop_item.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/cost.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextOver = 2003499;
constexpr int kTextLeft = 2000429;
// The lines are drawn from the first few only.
constexpr int kTalkLines = 5;
constexpr double kCountDownTick = 0.5;

}  // namespace

KEST_REGISTER(KeUIShopBlackMarket, KeUIWindow) {
  KEST_FIELDS(uiAsset, m_ScvShopVendorItem, scvItemEffect, m_goTooltip, m_txtRemainTime);
  KEST_HANDLERS(OnBtnClose);
}

// OnSetupView shows what Init has stored, so a window opened in another way must be given its
// vendor through Init as well.
void KeUIShopBlackMarket::OpenForVisit() {
  const auto vendor = KeDataManager::Instance().GetShopVendor();
  if (!vendor) return;
  if (const auto shop = KeUIManager::Instance().OpenBody<KeUIShopBlackMarket>(KeDefine::UI_BLACK_MARKET)) {
    shop->Init(vendor);
  }
}

void KeUIShopBlackMarket::Init(Ref<ShopVendorProto> vendor) {
  // Counts belong to one visit; a new pedlar starts from none.
  if (shopVendor != vendor) shopVendorItemList.clear();
  shopVendor = std::move(vendor);
  const auto& tables = KeTableManager::Instance();
  // A shop_id without a row leaves this null and the goods list empty; the methods below check for
  // that before they use it.
  shopVendorData = shopVendor ? tables.ShopVendor()[shopVendor->shop_id] : nullptr;
  shopVendorItemDataList =
      shopVendorData ? tables.ShopVendorItem().GetList(shopVendorData->Id) : List<Ref<KeTableShopVendorItemData>>{};
}

void KeUIShopBlackMarket::OnSetupView() {
  VendorInfoAsync();
  uiAsset->SetActive(!shopVendorItemDataList.empty());
  // The wallet shows a single currency, that of the first goods, and is hidden when there are
  // none.
  if (!shopVendorItemDataList.empty()) {
    const auto& first = shopVendorItemDataList.front();
    uiAsset->SetAsset(first->CostType, first->CostItem, true);
  }
  m_goTooltip->SetActive(false);
  // Without a vendor the time reads as zero and no routine starts; CoCountDown relies on this, for
  // it reads shopVendor unchecked.
  if (!shopVendor) return m_txtRemainTime->SetText(GetString(kTextLeft, KeUIUtils::ConvertRemainDateTime(TimeSpan())));
  StartRoutine(CoTalk());
  StartRoutine(CoCountDown());
}

Task<> KeUIShopBlackMarket::VendorInfoAsync() {
  if (!shopVendorData) {
    FillGoods();
    co_return;
  }
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopVendorInfoReq{.shop_id = shopVendorData->Id});
  // The window may have closed during the wait, so nothing of it is touched before this check.
  if (!context.IsValid()) co_return;
  // The answer replaces the whole list. After a failure the goods are still shown, with the counts
  // already held.
  if (result == KTResult::KTR_SUCCESS) shopVendorItemList = res->shop_vendor_item_list;
  FillGoods();
}

void KeUIShopBlackMarket::FillGoods() {
  m_ScvShopVendorItem->SetItems(shopVendorItemDataList.Count(),
                                Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }),
                                /*bReset=*/false);
  scvItemEffect->Play();
}

void KeUIShopBlackMarket::OnUpdateItem(int index, Handle<Node> cell) {
  const auto item = cell ? cell->Get<KeUISShopItemLimitGeneral>() : nullptr;
  if (!item || !shopVendorItemDataList.HasIndex(index)) return;
  const auto& row = shopVendorItemDataList[index];
  // Goods without a record have not been bought in this visit and count as 0.
  const auto bought = shopVendorItemList.Find([&](const auto& each) { return each && each->shop_item_id == row->Id; });
  item->SetShopVendorItem(row, bought ? bought->buy_cnt : 0);
  item->m_delShopFunc = Guarded([this](int itemId, int count) { OnBtnBuy(itemId, count); });
}

void KeUIShopBlackMarket::OnBtnBuy(int itemId, int count) {
  // The end is checked again at each purchase, because the window stays open when the countdown
  // runs out. The notice's OK closes it through the manager and so needs no pointer to this
  // window.
  if (!shopVendor || !shopVendorData || KeTime::RemainingUntil(shopVendor->buy_end_at).TotalSeconds() <= 0) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextOver), EMessageBox::Ok,
                                     [] { KeUIManager::Instance().CloseIfOpen<KeUIShopBlackMarket>(); });
  }
  BuyAsync(itemId, count);
}

Task<> KeUIShopBlackMarket::BuyAsync(int itemId, int count) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, ShopVendorBuyReq{.shop_id = shopVendorData->Id, .shop_item_id = itemId, .buy_cnt = count});
  if (result == KTResult::KTR_SUCCESS) {
    // The items belong to the player's data and are applied even if the window has closed
    // meanwhile; only the counts after it need the window alive.
    KeUserDataChangeset::New(res->item_change_list)->Apply()->DrawPlusDeltaMessages(true);
    if (!context.IsValid()) co_return;
    for (const auto& change : res->shop_vendor_change_list) {
      const auto buy = change ? change->buy_change : nullptr;
      if (!buy) continue;
      const auto record =
          shopVendorItemList.Find([&](const auto& each) { return each && each->shop_item_id == buy->shop_item_id; });
      if (record) {
        // The answer carries the new total, so it is set, not added: 2 bought before and 1 now
        // arrive as 3.
        record->buy_cnt = buy->buy_cnt;
      } else {
        shopVendorItemList.push_back(Share(ShopVendorItemProto{buy->shop_item_id, buy->buy_cnt}));
      }
    }
  }
  // Runs after a refusal too, so the cells are filled again from the counts held.
  if (context.IsValid()) FillGoods();
}

Routine KeUIShopBlackMarket::CoTalk() {
  // The conditional makes a temporary list whose life the reference extends to the end of the
  // routine, so it stays valid across the waits.
  const auto& talk = shopVendorData ? shopVendorData->VendorTalk : List<int>{};
  const int lines = std::min(talk.Count(), kTalkLines);
  const auto tooltip = m_goTooltip->Get<KeUITooltip_Interaction>();
  if (lines == 0 || !tooltip) co_return;
  int previous = -1;
  while (true) {
    // The starting value of -1 lets any line come first. With a single line the redraw below is
    // skipped, as it could never find another.
    int index = Random::Range(0, lines);
    while (lines > 1 && index == previous) index = Random::Range(0, lines);
    previous = index;
    m_goTooltip->SetActive(false);
    tooltip->SetTalk(talk[index]);
    // At least one second, so that a 0 in the table cannot make the loop run without a pause.
    co_await Delay(std::max(shopVendorData->TalkTimeSec, 1));
  }
}

Routine KeUIShopBlackMarket::CoCountDown() {
  // Read once, so the countdown keeps to the visit it began with.
  const std::int64_t endAt = shopVendor->buy_end_at;
  while (true) {
    const TimeSpan remaining = KeTime::RemainingUntil(endAt);
    if (remaining.TotalSeconds() <= 0) break;
    m_txtRemainTime->SetText(GetString(kTextLeft, KeUIUtils::ConvertRemainDateTime(remaining)));
    co_await Delay(kCountDownTick);
  }
  m_txtRemainTime->SetText(GetString(kTextLeft, KeUIUtils::ConvertRemainDateTime(TimeSpan())));
}

KEST_REGISTER(KeUIBlackMarketOpen, KeUIWindow) { KEST_HANDLERS(OnBtnClose); }

void KeUIBlackMarketOpen::OnSetupView() {
  // The preference holds user ids joined by commas, so that each account on the device has its own
  // mark: with "7" stored, user 12 makes it "7,12".
  auto seen = Split(Preferences::GetString(KeDefine::PrefKey_BlackMarektOpen, ""), ',');
  seen.push_back(std::to_string(KeDataManager::Instance().User->UserIdx));
  Preferences::SetString(KeDefine::PrefKey_BlackMarektOpen, Join(seen, ","));
  Preferences::Save();
}

}  // namespace kest
