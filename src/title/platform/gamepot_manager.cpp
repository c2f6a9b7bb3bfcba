/*
 * Passes the game's requests to GamePotSdk and turns the answers, which arrive through the on...
 * methods, into callbacks, message boxes or a change of game state. Login handlers are stored by
 * LoginSetting and stay in place after use, while purchase callbacks are taken out by the answer
 * that ends the purchase. The update notice can also finish a login, by feeding its payload into
 * the same success and failure methods.
 */
#include "title/platform/gamepot_manager.h"

#include "core/debug.h"
#include "core/game_lifecycle_manager.h"
#include "core/singleton_making.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/user_data.h"
#include "engine/async/main_loop.h"
#include "engine/io/browser.h"
#include "engine/text/strings.h"
#include "tables/client/text.h"
#include "title/platform/nerion_manager.h"
#include "title/platform/sdk_payload.h"
#include "title/title_process.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {

KEST_SINGLETON(KeGamePotManager);
namespace {

void ShowBox(const std::string& text, std::function<void()> okayAction = {}) {
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), text, EMessageBox::Ok, std::move(okayAction));
}

constexpr int kTextLogOut = 9007006;
constexpr int kTextLogOutAsk = 9007015;

// Code 7 with the text "Refused" gives "Refused(7)".
std::string WithCode(const GamePotError& error) { return Format("{0}({1})", error.message, error.code); }

// Any other kind of address counts as none.
}  // namespace

void KeGamePotManager::InitializeSdk(const std::function<void()>& successFunc,
                                     const std::function<void(int)>& failFunc) {
  const std::optional<GamePotError> error = sdk->initPlugin();
  error ? failFunc(error->code) : successFunc();
}

// Both handlers are stored before the login starts, so they are in place whenever the answer
// comes. They are not cleared afterwards, and an answer from onNeedUpdate reaches them too.
void KeGamePotManager::LoginSetting(EGamePotLogin provider, std::function<void()> loginFunc,
                                    std::function<void(int)> failFunc) {
  m_delSuccessFunc = std::move(loginFunc);
  m_delFailFunc = std::move(failFunc);
  const std::string& nerionId = KeNerionManager::Instance().UserID();
  nerionId.empty() ? sdk->login(provider) : sdk->loginByThirdPartySDK(nerionId);
}

// There is room for one purchase at a time: a new request replaces the callbacks of one still
// running. The id travels as text in the note that goes with the product.
void KeGamePotManager::RequestPurchase(int id, const std::string& productId, KePurchaseCallbacks callbacks) {
  purchase = std::move(callbacks);
  sdk->purchase(productId, ToString(id));
}

// The price list is fetched on first use and then kept. An empty list is not taken as final, so
// the next call asks again, and no warning is logged for it. An unknown product gives an empty
// string.
std::string KeGamePotManager::GetItemPrice(const std::string& productId) {
  if (purchaseItems.empty()) purchaseItems = sdk->getPurchaseItems();
  const int index = purchaseItems.IndexWhere([&](const GamePotItem& item) { return item.productId == productId; });
  if (index >= 0) return purchaseItems[index].price;
  if (!purchaseItems.empty()) KeDebug::LogWarning("product_id is not matched : " + productId);
  return {};
}

void KeGamePotManager::SetLanguage(GameLanguage language) const {
  switch (language) {
    case GameLanguage::German: return sdk->setLanguage(EGamePotLanguage::GERMAN);
    case GameLanguage::English: return sdk->setLanguage(EGamePotLanguage::ENGLISH);
    case GameLanguage::Japanese: return sdk->setLanguage(EGamePotLanguage::JAPANESE);
    case GameLanguage::Korean: return sdk->setLanguage(EGamePotLanguage::KOREAN);
    case GameLanguage::ChineseSimplified: return sdk->setLanguage(EGamePotLanguage::CHINESE_CN);
    case GameLanguage::ChineseTraditional: return sdk->setLanguage(EGamePotLanguage::CHINESE_TW);
    // The platform keeps the language it had, as nothing is sent to it.
    default: KeDebug::LogWarning(Format("No matching language {0} in GamePot", language));
  }
}

void KeGamePotManager::onAppClose() { MainLoop::RequestQuit(); }

void KeGamePotManager::onNeedUpdate(const GamePotAppStatus& status) {
  // A forced update leaves no way on to the login: OK opens the given page, or the store when the
  // address is not a web one.
  if (status.isForce) {
    return ShowBox(status.message,
                   [url = status.url] { IsWebUrl(url) ? void(OpenUrl(url)) : KeGameLifecycleManager::GoToMarket(); });
  }
  // An optional update holds the login's result in its payload, and the login goes on after OK.
  // The payload is copied into the action because status is only borrowed for this call. Without a
  // member id the login fails with code 0.
  ShowBox(GetString(2100038), Guarded([this, payload = SdkPayload(status.resultPayload)] {
            const GamePotUser loggedIn{payload.Text("memberid"), payload.Text("token")};
            loggedIn.memberid.empty() ? onLoginFailure({}) : onLoginSuccess(loggedIn);
          }));
}

void KeGamePotManager::onMainternance(const GamePotAppStatus& status) {
  // The address is copied, since the box is answered after status may be gone.
  ShowBox(status.message, [url = status.url] {
    KeGameLifecycleManager::QuitApplication();
    if (IsWebUrl(url)) OpenUrl(url);
  });
}

void KeGamePotManager::onLoginCancel() {
  // The title scene may no longer exist, so it is looked up each time. A cancelled login runs
  // neither of the stored handlers.
  if (const auto title = KeTitleProcess::Find()) title->SetLoginStatus(KeTitleProcess::ELoginStatus::LoginCanceled);
}

void KeGamePotManager::onLoginSuccess(const GamePotUser& loggedIn) {
  // Stored before the handler runs, so that the handler can already read UserID and AccessToken.
  user = loggedIn;
  // Runs a copy: a handler that calls LoginSetting would otherwise replace the function while it
  // is still executing. The failure path does the same.
  if (const auto goOn = m_delSuccessFunc) goOn();
}

void KeGamePotManager::onLoginFailure(const GamePotError& error) {
  ShowBox(WithCode(error));
  if (const auto fail = m_delFailFunc) fail(error.code);
}

void KeGamePotManager::AskToLogout() const {
  // Needs a loaded user, as the question names both the player and the daughter.
  const KeUserData& me = *KeDataManager::Instance().User;
  KeUIUtils::DrawMessageBox(
      GetString(kTextLogOut),
      GetString(kTextLogOutAsk, KeUIUtils::PlayerText(me.Name.Value()), KeUIUtils::PlayerText(me.DaughterName.Value())),
      EMessageBox::Ok_Cancel, Guarded([this] { Logout(); }));
}

// Deleting the member ends here as well, through onDeleteMemberSuccess.
void KeGamePotManager::onLogoutSuccess() { KeGameLifecycleManager::QuitGame(); }
void KeGamePotManager::onLogoutFailure(const GamePotError& error) { ShowBox(error.message); }
void KeGamePotManager::onCouponSuccess() { ShowBox(GetString(2003112)); }
void KeGamePotManager::onCouponFailure(const GamePotError& error) { ShowBox(WithCode(error)); }

void KeGamePotManager::onPurchaseSuccess() {
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
  // The callbacks are moved out before one is called, so it may start another purchase without
  // having its new callbacks wiped. Failure and cancellation work the same way, so a purchase must
  // get exactly one answer.
  std::exchange(purchase, {}).success();
}

void KeGamePotManager::onPurchaseFailure(const GamePotError& error) {
  KeDebug::LogError(Format("onPurchaseFailure Code={0} Msg={1}", error.code, error.message), Tag);
  std::exchange(purchase, {}).failure(error.code);
}

void KeGamePotManager::onPurchaseCancel() { std::exchange(purchase, {}).cancel(); }
void KeGamePotManager::onCreateLinkingSuccess() {
  // Raised before the box is shown, so views of the links are told without waiting for OK.
  linksChanged.OnNext();
  ShowBox(GetString(2004532));
}
void KeGamePotManager::onCreateLinkingFailure(const GamePotError& error) { ShowBox(GetString(2002267, error.code)); }
void KeGamePotManager::onCreateLinkingCancel() { ShowBox(GetString(2100010)); }
void KeGamePotManager::onDeleteLinkingSuccess() {
  linksChanged.OnNext();
  ShowBox(GetString(2004533));
}
void KeGamePotManager::onDeleteLinkingFailure(const GamePotError& error) { ShowBox(GetString(2100011, error.code)); }

}  // namespace kest
