/*
 * Sends a purchase to the store that the configuration switches on and turns the store's report
 * into a message. RequestPurchase picks the store, has ThanksFor write the success text from the
 * tables, and passes the store's manager the callbacks built by Reports. These share one BusyMark,
 * so whichever comes first lowers it. RequestPayCenter takes the same road with a general text, as
 * the product is not known beforehand.
 */
#include "shop/paid/shop_purchase.h"

#include <memory>

#include "core/config/config.h"
#include "core/system_result.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/shop/package_data.h"
#include "net/api_server.h"
#include "shared_rules/pass_carry.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "ui/messages/game_observer.h"
#include "ui/utils/messages.h"

namespace kest::KeShopPurchase {
namespace {

constexpr int kTextPurchasedTitle = 2002302;
constexpr int kTextPurchased = 2002303;
constexpr int kTextThanksDiamonds = 2002340;
constexpr int kTextThanksPackage = 2002341;
constexpr int kTextThanksPeriod = 2002342;
constexpr int kTextThanksOffer = 2002343;
constexpr int kTextThanksPass = 2002344;
constexpr int kTextThanksPassCarried = 2002345;
constexpr int kTextThanksVipExp = 2002346;

struct Thanks {
  int text = kTextPurchased;
  int vipExp = 0;
};

template <class Row>
bool Sells(const Ref<Row>& row, const std::string& productId) {
  // ThanksOf looks one id up in five tables, so the product id has to settle which row was sold.
  return row && row->GoogleProductID == productId;
}

// The row sold, found as the store names it: its id and its product.
Thanks ThanksOf(int id, const std::string& productId) {
  const KeTableManager& tables = KeTableManager::Instance();
  if (const auto row = tables.ShopDia()[id]; Sells(row, productId)) return {kTextThanksDiamonds, row->VipExp};
  // Packages and periods are compared through KeShopData::GetProductID, from which the period card
  // also takes the id that it asks for; the other rows are compared by their GoogleProductID.
  if (const auto row = tables.ShopPackage()[id]; row && KeShopData::GetProductID(row) == productId)
    return {kTextThanksPackage, row->VipExp};
  if (const auto row = tables.ShopPeriod()[id]; row && KeShopData::GetProductID(row) == productId)
    return {kTextThanksPeriod, row->VipExp};
  if (const auto row = tables.ShopTrigger()[id]; Sells(row, productId)) return {kTextThanksOffer, row->VipExp};
  if (const auto row = tables.Pass()[id]; Sells(row, productId)) {
    // Seconds until the season ends, which decide whether the purchase carries into the next one.
    // RequestPurchase builds the text before the store is asked, so it fits the moment of the
    // request and not that of the report.
    const auto left = static_cast<std::int64_t>(
        (DateTime::Parse(row->EndAt).value_or(DateTime{}) - KeTime::NowOnServerTimeZone()).TotalSeconds());
    return {PassCarriesInto(tables, *row, left) ? kTextThanksPassCarried : kTextThanksPass, row->VipExp};
  }
  return {};
}

enum class EStore { None, GamePot, Nerion };

EStore ServingStore() {
  const KeConfig& config = KeConfigManager::Current();
  // Nerion goes first when both stores are switched on.
  if (config.UseNerion()) return EStore::Nerion;
  return config.UseGamePot() ? EStore::GamePot : EStore::None;
}

// The busy mark of one purchase: raised once, lowered by the first report only.
class BusyMark {
 public:
  BusyMark() { KTApiServer::Instance().WaitInfo.PushTask(); }
  void Release() {
    // The exchange returns the old value, so a cancel followed by a success pulls one task, in
    // balance with the one push.
    if (!std::exchange(isReleased, true)) KTApiServer::Instance().WaitInfo.PullTask();
  }

 private:
  bool isReleased = false;
};

void OnBuySuccess(const Step& step, const std::string& thanks) {
  if (step) step();
  KeUIUtils::DrawMessageBox(GetString(kTextPurchasedTitle), thanks, EMessageBox::Ok);
}

void ReportFailure(const Step& step, KeSystemResultCode code, int errorCode) {
  if (step) step();
  // The exception is handed to the observer as a value and not thrown; the store's own error code
  // travels inside it.
  KeGameObserver::ProcessSystemResultException(
      KeSystemResultException(KeSystemResult::New(code).SetErrorCode(errorCode)));
}

void OnBuyError(const Step& step, int errorCode) {
  ReportFailure(step, KeSystemResultCode::GamePot_PurchaseFailed, errorCode);
}

void OnNerionBuyError(const Step& step, int errorCode) {
  ReportFailure(step, KeSystemResultCode::Nerion_PurchaseFailed, errorCode);
}

// Every report releases the mark, and each success or failure runs its step, also after an earlier cancel.
KePurchaseCallbacks Reports(EStore store, Step successStep, Step failureStep, std::string thanks) {
  // Shared by the callbacks, because a mark copied into each of them would be released once per
  // copy.
  const auto mark = std::make_shared<BusyMark>();
  const auto fail = store == EStore::Nerion ? &OnNerionBuyError : &OnBuyError;
  return {.success =
              [mark, successStep, thanks] {
                mark->Release();
                OnBuySuccess(successStep, thanks);
              },
          .failure =
              [mark, failureStep, fail](int errorCode) {
                mark->Release();
                fail(failureStep, errorCode);
              },
          .cancel = [mark] { mark->Release(); }};
}

}  // namespace

void RequestPurchase(int id, const std::string& productId, Step successStep, Step failureStep) {
  const EStore store = ServingStore();
  // This has to come before Reports, which raises the busy mark as it is built: a return after it
  // would leave input blocked with no report to come.
  if (store == EStore::None || productId.empty()) return;
  KePurchaseCallbacks reports =
      Reports(store, std::move(successStep), std::move(failureStep), ThanksFor(id, productId));
  if (store == EStore::Nerion) return KeNerionManager::Instance().RequestPurchase(id, productId, std::move(reports));
  KeGamePotManager::Instance().RequestPurchase(id, productId, std::move(reports));
}

void RequestPayCenter(Step successStep, Step failureStep) {
  if (ServingStore() != EStore::Nerion) return;
  KeNerionManager::Instance().RequestPurchaseVHCenter(
      Reports(EStore::Nerion, std::move(successStep), std::move(failureStep), GetString(kTextPurchased)));
}

std::string ThanksFor(int id, const std::string& productId) {
  const Thanks thanks = ThanksOf(id, productId);
  std::string text = GetString(thanks.text);
  // A row that brings no VIP experience, or a product found in no table, leaves this sentence off.
  if (thanks.vipExp > 0) text += " " + GetString(kTextThanksVipExp, ToNumberString(thanks.vipExp));
  return text;
}

}  // namespace kest::KeShopPurchase
