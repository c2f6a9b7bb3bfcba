/*
 * Defines the boundary between the game and the publisher's platform: GamePotSdk takes the
 * requests, GamePotListener receives the outcomes, and the small structs carry the data between
 * them. initPlugin and the getters answer by return value, whereas login, logout, coupon, purchase
 * and linking report through the listener.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/list.h"
#include "engine/text/date_time.h"

namespace kest {

// The last login is saved as this enum's number, so the order must stay and new values belong at
// the end. GOOGLE, for example, is stored as 1.
enum class EGamePotLogin {
  NONE,
  GOOGLE,
  GOOGLEPLAY,
  FACEBOOK,
  NAVER,
  GAMECENTER,
  TWITTER,
  LINE,
  APPLE,
  GUEST,
  THIRDPARTYSDK
};
// Numbered apart from EGamePotLogin: GOOGLE is 2 here and 1 there, so one must not be cast to the
// other.
enum class EGamePotLinking { GOOGLEPLAY, GAMECENTER, GOOGLE, FACEBOOK, NAVER, TWITTER, LINE, APPLE, THIRDPARTYSDK };
// The local getLanguage uses the value as an index into its list of codes, so both orders must
// match: GERMAN is 4 and gives "de".
enum class EGamePotLanguage { KOREAN, ENGLISH, CHINESE_CN, CHINESE_TW, GERMAN, JAPANESE };

struct GamePotUser {
  std::string memberid;
  std::string token;
};

struct GamePotError {
  int code = 0;
  std::string message;
};

// isForce decides what the game does with it: when set, the update can't be passed over and
// resultPayload goes unread.
struct GamePotAppStatus {
  std::string message;
  std::string url;
  bool isForce = false;
  // A GamePotUser as JSON.
  std::string resultPayload;
};

struct GamePotItem {
  std::string productId;
  std::string price;
};

// The publisher's answers, which come on the main loop.
class GamePotListener {
 public:
  virtual void onAppClose() = 0;
  virtual void onNeedUpdate(const GamePotAppStatus& status) = 0;
  virtual void onMainternance(const GamePotAppStatus& status) = 0;
  virtual void onLoginCancel() = 0;
  virtual void onLoginSuccess(const GamePotUser& user) = 0;
  virtual void onLoginFailure(const GamePotError& error) = 0;
  virtual void onDeleteMemberSuccess() = 0;
  virtual void onDeleteMemberFailure(const GamePotError& error) = 0;
  virtual void onLogoutSuccess() = 0;
  virtual void onLogoutFailure(const GamePotError& error) = 0;
  virtual void onCouponSuccess() = 0;
  virtual void onCouponFailure(const GamePotError& error) = 0;
  virtual void onPurchaseSuccess() = 0;
  virtual void onPurchaseFailure(const GamePotError& error) = 0;
  // Also ends a purchase that was refused without a charge, or paid but not yet delivered; the
  // player has then been told separately.
  virtual void onPurchaseCancel() = 0;
  virtual void onCreateLinkingSuccess() = 0;
  virtual void onCreateLinkingFailure(const GamePotError& error) = 0;
  virtual void onCreateLinkingCancel() = 0;
  virtual void onDeleteLinkingSuccess() = 0;
  virtual void onDeleteLinkingFailure(const GamePotError& error) = 0;
};

// What the game needs of the publisher's platform.
class GamePotSdk {
 public:
  // The stand-in, which needs no account and charges nothing.
  static std::unique_ptr<GamePotSdk> CreateLocal(GamePotListener& listener);
  // Needed because the object is owned and deleted through a pointer to this base.
  virtual ~GamePotSdk() = default;

  // No value means success; the listener is not involved.
  virtual std::optional<GamePotError> initPlugin() = 0;
  virtual EGamePotLogin getLastLoginType() = 0;
  virtual void login(EGamePotLogin provider) = 0;
  virtual void loginByThirdPartySDK(const std::string& userId) = 0;
  virtual void logout() = 0;
  virtual List<GamePotItem> getPurchaseItems() = 0;
  // The note comes back into use when the purchase is settled: the game puts the shop row's id
  // there.
  virtual void purchase(const std::string& productId, const std::string& note) = 0;
  virtual void coupon(const std::string& code, const std::string& note) = 0;
  // On the device's clock. Gives the notification's id.
  virtual int sendLocalPush(DateTime at, const std::string& title, const std::string& message) = 0;
  // Expects the number from sendLocalPush, written as text.
  virtual void cancelLocalPush(const std::string& pushId) = 0;
  virtual void setPushStatus(bool enabled) = 0;
  virtual List<EGamePotLinking> getLinkedList() = 0;
  virtual void createLinking(EGamePotLinking provider) = 0;
  virtual void deleteLinking(EGamePotLinking provider) = 0;
  virtual void showNotice(bool force) = 0;
  virtual void showAgreeDialog() = 0;
  virtual void showWebView(const std::string& url) = 0;
  virtual std::string getConfig(const std::string& key) = 0;
  virtual void setLanguage(EGamePotLanguage language) = 0;
  virtual std::string getLanguage() = 0;
};

}  // namespace kest
