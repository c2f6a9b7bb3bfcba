#include "shop/paid/shop_purchase.h"

#include <memory>

#include "core/config/config.h"
#include "core/system_result.h"
#include "net/api_server.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "ui/messages/game_observer.h"
#include "ui/utils/messages.h"

namespace kest::KeShopPurchase {
namespace {

constexpr int kTextPurchasedTitle = 2002302;
constexpr int kTextPurchased = 2002303;

enum class EStore { None, GamePot, Nerion };

EStore ServingStore() {
  const KeConfig& config = KeConfigManager::Current();
  if (config.UseNerion()) return EStore::Nerion;
  return config.UseGamePot() ? EStore::GamePot : EStore::None;
}

// The busy mark of one purchase: raised once, lowered by the first report only.
class BusyMark {
 public:
  BusyMark() { KTApiServer::Instance().WaitInfo.PushTask(); }
  void Release() {
    if (!std::exchange(isReleased, true)) KTApiServer::Instance().WaitInfo.PullTask();
  }

 private:
  bool isReleased = false;
};

void OnBuySuccess(const Step& step) {
  if (step) step();
  KeUIUtils::DrawMessageBox(GetString(kTextPurchasedTitle), GetString(kTextPurchased), EMessageBox::Ok);
}

void ReportFailure(const Step& step, KeSystemResultCode code, int errorCode) {
  if (step) step();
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
KePurchaseCallbacks Reports(EStore store, Step successStep, Step failureStep) {
  const auto mark = std::make_shared<BusyMark>();
  const auto fail = store == EStore::Nerion ? &OnNerionBuyError : &OnBuyError;
  return {.success =
              [mark, successStep] {
                mark->Release();
                OnBuySuccess(successStep);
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
  if (store == EStore::None || productId.empty()) return;
  KePurchaseCallbacks reports = Reports(store, std::move(successStep), std::move(failureStep));
  if (store == EStore::Nerion) return KeNerionManager::Instance().RequestPurchase(id, productId, std::move(reports));
  KeGamePotManager::Instance().RequestPurchase(id, productId, std::move(reports));
}

void RequestPayCenter(Step successStep, Step failureStep) {
  if (ServingStore() != EStore::Nerion) return;
  KeNerionManager::Instance().RequestPurchaseVHCenter(
      Reports(EStore::Nerion, std::move(successStep), std::move(failureStep)));
}

}  // namespace kest::KeShopPurchase
