/*
 * Declares the singleton through which the game reaches the publisher's platform, and which is
 * also the listener for that platform's answers. Most requests are thin calls on sdk that return
 * before the outcome is known; the outcome arrives later in an on... override. The login's user,
 * its handlers, the price list and the running purchase are kept here between request and answer.
 */
#pragma once

#include "core/singleton_manager.h"
#include "engine/async/observable.h"
#include "tables/game_language.h"
#include "title/platform/gamepot_sdk.h"
#include "title/platform/purchase_callbacks.h"

namespace kest {

// The game's side of the publisher's platform: login, purchases, notifications and notices.
// Callers ask KeConfig::UseGamePot first.
class KeGamePotManager : public KeSingletonManager<KeGamePotManager>, public GamePotListener {
 public:
  static constexpr std::string_view Tag = "GamePot";

  // Answers before it returns.
  void InitializeSdk(const std::function<void()>& successFunc, const std::function<void(int)>& failFunc);
  // With the Nerion account when there is one, whatever the provider.
  void LoginSetting(EGamePotLogin provider, std::function<void()> loginFunc, std::function<void(int)> failFunc);
  EGamePotLogin GetLastLoginType() const { return sdk->getLastLoginType(); }
  // Returns before anything has happened. On success onLogoutSuccess quits the game; on failure a
  // box shows the message.
  void Logout() const { sdk->logout(); }
  // Says first what logging out does, and that the game stays; OK logs out.
  void AskToLogout() const;
  // Empty until a login succeeds. This and AccessToken refer to the stored user, so a later login
  // changes what a held reference shows.
  const std::string& UserID() const { return user.memberid; }
  const std::string& AccessToken() const { return user.token; }

  void RequestPurchase(int id, const std::string& productId, KePurchaseCallbacks callbacks);
  std::string GetItemPrice(const std::string& productId);
  void RequestCoupon(const std::string& code) const { sdk->coupon(code, "test"); }

  // Each gives the notification's id.
  int SetLocalPushAt(DateTime date, const std::string& title, const std::string& msg) const {
    return sdk->sendLocalPush(date, title, msg);
  }
  // Fractions count: 1.5 asks for a notification in 90 seconds. The time is fixed from the clock
  // at the call.
  int SetLocalPushMin(double min, const std::string& title, const std::string& msg) const {
    return SetLocalPushAt(DateTime::Now().AddMinutes(min), title, msg);
  }
  // Takes the id as text, while the methods above give it as a number, so the caller converts it:
  // 3 becomes "3".
  void CancelLocalPush(const std::string& pushId) const { sdk->cancelLocalPush(pushId); }
  void SetPushStatus(bool pushEnable) const { sdk->setPushStatus(pushEnable); }

  List<EGamePotLinking> GetLinkList() const { return sdk->getLinkedList(); }
  // Asks the platform for the whole list at each call, so it follows a new link without a cache to
  // refresh.
  bool GetLinkingStatus(EGamePotLinking provider) const { return GetLinkList().Contains(provider); }
  void CreateLink(EGamePotLinking provider) const { sdk->createLinking(provider); }
  // After a link is made or undone, for what shows the links.
  const Subject<>& LinksChanged() const { return linksChanged; }
  void DeleteLink(EGamePotLinking provider) const { sdk->deleteLinking(provider); }

  void ShowNotice(bool bForce) const { sdk->showNotice(bForce); }
  void ShowAgreeDialog() const { sdk->showAgreeDialog(); }
  void ShowGamePotWebView(const std::string& url) const { sdk->showWebView(url); }
  std::string GetConfig(const std::string& key) const { return sdk->getConfig(key); }
  void SetLanguage(GameLanguage language) const;
  std::string GetLanguage() const { return sdk->getLanguage(); }

  void onAppClose() override;
  void onNeedUpdate(const GamePotAppStatus& status) override;
  void onMainternance(const GamePotAppStatus& status) override;
  void onLoginCancel() override;
  void onLoginSuccess(const GamePotUser& loggedIn) override;
  void onLoginFailure(const GamePotError& error) override;
  // A deleted member is treated like a logout, in success and in failure.
  void onDeleteMemberSuccess() override { onLogoutSuccess(); }
  void onDeleteMemberFailure(const GamePotError& error) override { onLogoutFailure(error); }
  void onLogoutSuccess() override;
  void onLogoutFailure(const GamePotError& error) override;
  void onCouponSuccess() override;
  void onCouponFailure(const GamePotError& error) override;
  void onPurchaseSuccess() override;
  void onPurchaseFailure(const GamePotError& error) override;
  void onPurchaseCancel() override;
  void onCreateLinkingSuccess() override;
  void onCreateLinkingFailure(const GamePotError& error) override;
  void onCreateLinkingCancel() override;
  void onDeleteLinkingSuccess() override;
  void onDeleteLinkingFailure(const GamePotError& error) override;

 private:
  // Made while this object is still being built, before the members below exist, so CreateLocal
  // may keep the listener but must not call it yet. As the first member declared here, it is also
  // destroyed after the others.
  std::unique_ptr<GamePotSdk> sdk = GamePotSdk::CreateLocal(*this);
  // Set by onLoginSuccess and not cleared on logout, since a successful logout quits the game.
  GamePotUser user;
  std::function<void()> m_delSuccessFunc;
  std::function<void(int)> m_delFailFunc;
  // Filled by the first GetItemPrice that gets a list with entries.
  List<GamePotItem> purchaseItems;
  // Belongs to the purchase now running, and is emptied by its answer.
  KePurchaseCallbacks purchase;
  // Fires on a successful link or unlink, not on a failure or a cancellation.
  Subject<> linksChanged;
};

}  // namespace kest
