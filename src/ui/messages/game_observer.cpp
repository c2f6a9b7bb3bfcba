/*
 * Waits for a flow and turns its failure into a log entry and, for most results, a message box
 * whose follow-up depends on the result code. Other standard exceptions are wrapped as
 * UnknownResult, so that they take the same path. A cancelled flow ends quietly.
 */
#include "ui/messages/game_observer.h"

#include "core/debug.h"
#include "core/game_lifecycle_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_features.h"

namespace kest {
namespace {

constexpr int kTextUnknownError = 2100001;
constexpr int kTextNetworkError = 2100005;
constexpr int kTextLoginFailed = 2100011;
constexpr int kTextPurchaseFailed = 2002305;

struct Presentation {
  std::string text;
  std::function<void()> followUp;
};

int LoginCanceledTextId() {
  constexpr int kGoogle = 1, kFacebook = 3, kGameCenter = 5;
  switch (KeUIFeatures::LoggedInProvider()) {
    case kGoogle: return 2100008;
    case kFacebook: return 2100007;
    case kGameCenter: return 2100009;
    default: return 2100010;
  }
}

Presentation PresentationOf(const KeSystemResult& result) {
  using enum KeSystemResultCode;
  const int code = static_cast<int>(result.ResultCode);
  // A missing ErrCode counts as 0, so a code of 12 alone reads "12.0".
  const std::string fullCode = Format("{0}.{1}", code, result.ErrCode.value_or(0));
  switch (result.ResultCode) {
    case EntryMeta_NetworkFailed:
    case EntryMeta_HttpFailed:
    case AssetBundle_NetworkFailed:
    case AssetBundle_HttpFailed:
    case AssetBundle_DownloadFileNetworkFailed:
    case AssetBundle_DownloadFileHttpFailed:
      return {GetString(kTextNetworkError, code), &KeGameLifecycleManager::QuitApplication};
    case GamePot_LoginFailed:
    case Nerion_LoginFailed: return {GetString(kTextLoginFailed, fullCode), &KeGameLifecycleManager::QuitGame};
    case GamePot_LoginCanceled:
    case Nerion_LoginCanceled: return {GetString(LoginCanceledTextId()), &KeGameLifecycleManager::QuitGame};
    case GamePot_PurchaseFailed:
    // Has no follow-up, so the game goes on after a failed purchase, unlike the other cases here.
    case Nerion_PurchaseFailed: return {GetString(kTextPurchaseFailed, fullCode)};
    default: return {GetString(kTextUnknownError, code), &KeGameLifecycleManager::QuitApplication};
  }
}

}  // namespace

Task<> KeGameObserver::Observe(Task<> flow, std::function<void()> completeAction) {
  try {
    co_await flow;
  } catch (const Cancelled&) {
    // The first matching handler is taken, so the narrower ones stand before std::exception. The
    // completion is skipped here as well.
    co_return;
  } catch (const KeSystemResultException& error) {
    co_return ProcessSystemResultException(error);
  } catch (const std::exception& error) {
    co_return ProcessSystemResultException(
        KeSystemResultException(KeSystemResult::New(KeSystemResultCode::UnknownResult).SetException(error)));
  }
  // Reached only when the flow ended without an exception. It stands outside the try, so its own
  // exceptions do not lead to a message box here.
  if (completeAction) completeAction();
}

void KeGameObserver::ProcessSystemResultException(const KeSystemResultException& error,
                                                  std::function<void()> okayHandler) {
  KeDebug::LogError(error.what());
  // A rejected download quits at once, without a box and without calling okayHandler.
  if (error.SystemResult.ResultCode == KeSystemResultCode::AssetBundle_DownloadRejected) {
    return KeGameLifecycleManager::QuitApplication();
  }
  const auto [text, followUp] = PresentationOf(error.SystemResult);
  // A handler from the caller replaces the follow-up, so such a caller also decides whether the
  // game quits.
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), text, EMessageBox::Ok, okayHandler ? okayHandler : followUp);
}

}  // namespace kest
