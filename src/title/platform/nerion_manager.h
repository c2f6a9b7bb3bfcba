#pragma once

#include "core/singleton_manager.h"
#include "title/platform/nerion_sdk.h"
#include "title/platform/purchase_callbacks.h"

namespace kest {

// The game's side of the maker's platform: account, server check, payments, sharing and analytics.
// Until InitializeSdk, every call does nothing.
class KeNerionManager : public KeSingletonManager<KeNerionManager>, public INerion {
 public:
  // Starts the SDK and logs in.
  void InitializeSdk(std::function<void()> successFunc, std::function<void(int)> failFunc);
  void Logout();
  // Empty before the login.
  const std::string& UserID() const { return userId; }
  const std::string& Token() const { return token; }
  const std::string& SessionId() const { return sessionId; }

  // Asks until the platform lets the player in, and then has the title log in.
  void CheckSelectedServer();
  void GameEvent(const std::string& eventKey, const std::string& eventValue) {
    Call("callGameEvent", {eventKey, eventValue});
  }

  // The cancel callback runs at every answer, before the other two.
  // The row id goes with the product, as the store's extra datum.
  void RequestPurchase(int id, const std::string& productId, KePurchaseCallbacks callbacks);
  void RequestPurchaseVHCenter(KePurchaseCallbacks callbacks);

  void MemberCenter() { ShowScreen("callMemberCenter"); }
  void FacebookShare(const std::string& linkUrl) { ShowScreen("callFacebookShare", {linkUrl}); }
  void FacebookImageShare(const std::string& path) { ShowScreen("callFacebookShareImage", {path}); }
  void SetOnFacebookShare(std::function<void()> action) { m_onFacebookShare = std::move(action); }
  void LineShare(const std::string& message) { ShowScreen("callLineShare", {message}); }
  void ShowCsCenter(const std::string& serverCode) { ShowScreen("CsCenter", {serverCode}); }
  // Asks the player first.
  void RatingApp();
  bool CheckPermission() { return Call("CheckPermission"); }

  void onInit(const std::string& text) override;
  void onLogin(const std::string& json) override;
  void onCheckServer(const std::string& json) override;
  void onMemberCenter(const std::string& text) override;
  void onSinglePay(const std::string& json) override;
  void onPayCenter(const std::string& json) override;
  void onFacebookShare(const std::string&) override;

 private:
  void Initialize() override;
  bool Call(std::string_view method, const List<std::string>& arguments = {});
  void ShowScreen(std::string_view method, const List<std::string>& arguments = {});
  void Pay(std::string_view method, const List<std::string>& arguments, KePurchaseCallbacks callbacks);
  bool FinishPayment(const std::string& json);

  std::unique_ptr<NerionBridge> bridge;
  std::string userId;
  std::string token;
  std::string sessionId;
  std::function<void()> m_delSuccessFunc;
  std::function<void(int)> m_delFailFunc;
  KePurchaseCallbacks purchase;
  std::function<void()> m_onFacebookShare;
};

}  // namespace kest
