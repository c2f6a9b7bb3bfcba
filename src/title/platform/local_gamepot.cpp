/*
 * Plays the publisher's platform inside the game, with outcomes taken from StandIn's script rather
 * than from a service. Logins and account requests are answered through Later, so the caller has
 * returned before the listener hears anything, while a purchase passes through a question and then
 * a settlement. The last login and the hidden news are saved in Preferences; links and the
 * language last only as long as the object.
 */
#include "engine/io/browser.h"
#include "engine/io/preferences.h"
#include "engine/text/date_time.h"
#include "engine/text/strings.h"
#include "net/server_error_code.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_sdk.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

using StandIn::Later;
using StandIn::Outcome;
using StandIn::TheScript;

constexpr char kLastLoginKey[] = "LocalPlatformLogin";
constexpr int kRefusalCode = 7;
constexpr int kTextOk = 9004001;
constexpr int kTextNewsTitle = 9007025;
constexpr int kTextNews = 9007026;
constexpr int kTextNotToday = 9007034;
// The day on which she chose not to see the news again, and the news she saw then.
constexpr char kNewsHiddenKey[] = "LocalPlatformNewsHidden";

// Holds the day without the time, so the text saved by HideNewsForToday stops matching as soon as
// the date changes.
std::string Today() { return DateTime::Now().ToString("yyyy-MM-dd"); }

// Hidden only for the rest of the day, and only until there is other news.
bool IsNewsHidden(const std::string& news) { return Preferences::GetString(kNewsHiddenKey) == Today() + "\n" + news; }

// Day and news are stored as one string, so a change in either makes IsNewsHidden false.
void HideNewsForToday(const std::string& news) {
  Preferences::SetString(kNewsHiddenKey, Today() + "\n" + news);
  Preferences::Save();
}

GamePotError Refusal() { return {kRefusalCode, GetString(9007020)}; }

class LocalGamePot : public GamePotSdk {
 public:
  explicit LocalGamePot(GamePotListener& listener) : listener_(listener) {}

  std::optional<GamePotError> initPlugin() override {
    // Only Fail refuses; any other scripted outcome lets the start succeed.
    return TheScript().init == Outcome::Fail ? std::optional(Refusal()) : std::nullopt;
  }

  // Turns the saved number back into the enum, so it relies on the order of EGamePotLogin.
  EGamePotLogin getLastLoginType() override { return static_cast<EGamePotLogin>(Preferences::GetInt(kLastLoginKey)); }
  // The account id comes from the device and not from the provider, so the same member logs in
  // whichever button is chosen.
  void login(EGamePotLogin provider) override { LogIn(provider, StandIn::DeviceAccountId()); }
  void loginByThirdPartySDK(const std::string& userId) override { LogIn(EGamePotLogin::THIRDPARTYSDK, userId); }

  void logout() override {
    // A refused logout keeps the saved login, in line with the failure that Answer then reports.
    if (TheScript().account != Outcome::Fail) Preferences::DeleteKey(kLastLoginKey);
    Answer(&GamePotListener::onLogoutSuccess, &GamePotListener::onLogoutFailure);
  }

  List<GamePotItem> getPurchaseItems() override {
    List<GamePotItem> items;
    // Generic because the tables have different row types; a row needs nothing but a
    // GoogleProductID. Every product gets the same price text.
    const auto offer = [&](const auto& table) {
      for (const auto row : table) items.push_back({row->GoogleProductID, GetString(9007024)});
    };
    const KeTableManager& tables = KeTableManager::Instance();
    offer(tables.ShopDia());
    offer(tables.ShopPackage());
    offer(tables.ShopPeriod());
    offer(tables.ShopTrigger());
    offer(tables.Pass());
    return items;
  }

  void purchase(const std::string& productId, const std::string& rowId) override {
    // The outcome of the question comes first, and nothing is settled unless it is neither Fail
    // nor Cancel. Each path below ends in exactly one listener call, which the manager needs
    // because an answer uses up its callbacks.
    StandIn::Ask(TheScript().purchase, 9007021, GetString(9007022), 9007023, [=, this](Outcome outcome) {
      if (outcome == Outcome::Fail) return listener_.onPurchaseFailure(Refusal());
      if (outcome == Outcome::Cancel) return listener_.onPurchaseCancel();
      StandIn::Settle(productId, rowId, [this](StandIn::Settlement settled) {
        // Paid and not yet in her mail: she hears so, rather than the thanks of a purchase that waits there.
        if (settled.isKept) {
          StandIn::Tell(9007021, GetString(StandIn::kTextPurchaseKept));
          return listener_.onPurchaseCancel();
        }
        if (settled.refusal == KTResult::KTR_SUCCESS) return listener_.onPurchaseSuccess();
        // Nothing was charged: she hears why, and the purchase ends as if she had thought better of it.
        KeServerErrorCode::ErrorCode(settled.refusal);
        listener_.onPurchaseCancel();
      });
    });
  }

  void coupon(const std::string&, const std::string&) override {
    Answer(&GamePotListener::onCouponSuccess, &GamePotListener::onCouponFailure);
  }

  // A desktop has nowhere to show them once the game is closed, so they are only kept.
  int sendLocalPush(DateTime at, const std::string& title, const std::string& message) override {
    // The entry takes lastPushId_ + 1 because the counter moves only at the return: the first one
    // is kept and returned as 1. With notifications off an id is still given out, but nothing is
    // kept under it.
    if (pushEnabled_)
      TheScript().notifications.push_back({lastPushId_ + 1, (at - DateTime::Now()).TotalMinutes(), title, message});
    return ++lastPushId_;
  }
  void cancelLocalPush(const std::string& pushId) override {
    std::erase_if(TheScript().notifications, [&](const auto& kept) { return kept.id == ParseInt(pushId); });
  }
  // Affects later notifications; those already kept stay.
  void setPushStatus(bool enabled) override { pushEnabled_ = enabled; }

  List<EGamePotLinking> getLinkedList() override { return links_; }
  void createLinking(EGamePotLinking provider) override {
    // Handled apart because Answer knows only success and failure.
    if (TheScript().account == Outcome::Cancel) return Later([this] { listener_.onCreateLinkingCancel(); });
    // The list changes before the answer is sent, so a listener that reads it on success sees the
    // new link. Linking the same provider twice succeeds but adds it once.
    if (TheScript().account != Outcome::Fail && !links_.Contains(provider)) links_.push_back(provider);
    Answer(&GamePotListener::onCreateLinkingSuccess, &GamePotListener::onCreateLinkingFailure);
  }
  void deleteLinking(EGamePotLinking provider) override {
    // Removing a provider that was not linked still counts as a success.
    if (TheScript().account != Outcome::Fail) links_.Remove(provider);
    Answer(&GamePotListener::onDeleteLinkingSuccess, &GamePotListener::onDeleteLinkingFailure);
  }

  // The launch's news comes with a way to skip it for the day; asked for from the profile, it always shows.
  void showNotice(bool force) override {
    const std::string news = GetString(kTextNews);
    if (!force) return StandIn::Tell(kTextNewsTitle, news);
    if (IsNewsHidden(news)) return;
    StandIn::ShowDialog(kTextNewsTitle, news, kTextOk, kTextNotToday, [news](StandIn::Reply reply) {
      // Closing the news with the OK button saves nothing, so it shows again next time.
      if (reply == StandIn::Reply::Other) HideNewsForToday(news);
    });
  }
  void showAgreeDialog() override { StandIn::Tell(9041001, GetString(9041002)); }
  void showWebView(const std::string& url) override { OpenUrl(url); }
  std::string getConfig(const std::string& key) override { return TheScript().remoteConfig[key]; }
  void setLanguage(EGamePotLanguage language) override { language_ = language; }
  std::string getLanguage() override {
    // In the order of EGamePotLanguage. A language added there without a code here makes at()
    // throw.
    constexpr std::array kCodes = {"ko", "en", "zh-CN", "zh-TW", "de", "ja"};
    return kCodes.at(static_cast<int>(language_));
  }

 private:
  // The script is read when the deferred step runs, not when the login was asked for. The provider
  // is saved only on success, and before the listener is told, so a failed or cancelled attempt
  // leaves the earlier login on record.
  void LogIn(EGamePotLogin provider, const std::string& memberId) {
    Later([=, this] {
      if (TheScript().login == Outcome::Fail) return listener_.onLoginFailure(Refusal());
      if (TheScript().login == Outcome::Cancel) return listener_.onLoginCancel();
      Preferences::SetInt(kLastLoginKey, static_cast<int>(provider));
      Preferences::Save();
      listener_.onLoginSuccess({memberId, "local-publisher-token"});
    });
  }

  // Takes the pair of listener methods to choose from, so requests with plain outcomes share one
  // path. Cancel falls under success here; a request that has a cancel answer must deal with it
  // before calling this.
  void Answer(void (GamePotListener::*success)(), void (GamePotListener::*failure)(const GamePotError&)) {
    Later(
        [=, this] { TheScript().account == Outcome::Fail ? (listener_.*failure)(Refusal()) : (listener_.*success)(); });
  }

  // Used by deferred answers, so the listener must outlive them, as must this object.
  GamePotListener& listener_;
  List<EGamePotLinking> links_;
  // getLanguage therefore gives "en" until a language is set.
  EGamePotLanguage language_ = EGamePotLanguage::ENGLISH;
  int lastPushId_ = 0;
  bool pushEnabled_ = true;
};

}  // namespace

// The constructor just stores the listener, which matters because KeGamePotManager passes itself
// in while it is still being built.
std::unique_ptr<GamePotSdk> GamePotSdk::CreateLocal(GamePotListener& listener) {
  return std::make_unique<LocalGamePot>(listener);
}

}  // namespace kest
