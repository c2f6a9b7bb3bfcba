#include "title/platform/stand_in.h"

#include <deque>

#include "core/config/config.h"
#include "core/config/entry_meta.h"
#include "data/data_manager.h"
#include "engine/async/main_loop.h"
#include "engine/async/task.h"
#include "engine/async/wait.h"
#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/io/preferences.h"
#include "engine/json/value.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "protocol/core/result.h"
#include "tables/client/text.h"
#include "ui/window/ui_manager.h"

namespace kest {

// Stands where a platform would show a screen of its own.
class KeUIPlatformDialog : public KeUIWindow {
  KEST_COMPONENT;

 public:
  using Reply = StandIn::Reply;

  // Without a text for the other button, there is none.
  void Init(int titleId, const std::string& text, int confirmId, int otherId, std::function<void(Reply)> answer) {
    m_txTitle->SetText(GetString(titleId));
    m_txBody->SetText(text);
    m_txConfirm->SetText(GetString(confirmId));
    m_goCancel->SetActive(otherId != 0);
    if (otherId != 0) m_txCancel->SetText(GetString(otherId));
    reply = Reply::Closed;
    onAnswer = std::move(answer);
    SetCloseAction([this] { Answer(); });
  }

 private:
  // A change of scene takes the dialog away unclosed, and an advert would keep the game paused.
  void OnDestroy() override {
    Answer();
    KeUIWindow::OnDestroy();
  }

  void Answer() {
    if (const auto answer = std::exchange(onAnswer, nullptr))
      StandIn::Later([answer, reply = reply] { answer(reply); });
  }

  void OnBtnConfirm() { CloseWith(Reply::Confirmed); }
  void OnBtnOther() { CloseWith(Reply::Other); }
  void CloseWith(Reply chosen) {
    reply = chosen;
    Close();
  }

  Handle<Text> m_txTitle;
  Handle<Text> m_txBody;
  Handle<Text> m_txConfirm;
  Handle<Node> m_goCancel;
  Handle<Text> m_txCancel;
  std::function<void(Reply)> onAnswer;
  Reply reply = Reply::Closed;
};

KEST_REGISTER(KeUIPlatformDialog, KeUIWindow) {
  KEST_FIELDS(m_txTitle, m_txBody, m_txConfirm, m_goCancel, m_txCancel);
  KEST_HANDLERS(OnBtnConfirm, OnBtnOther);
}

namespace StandIn {
namespace {

constexpr int kTextOk = 9004001;
constexpr int kTextCancel = 9004002;
constexpr int kTextAccountTitle = 9007032;
constexpr int kTextAccountLost = 9007033;
constexpr int kTextAccountGone = 9007035;
constexpr int kTextAccountChanged = 9007036;
constexpr char kAccountKey[] = "LocalPlatformAccount";
constexpr std::size_t kAccountIdBytes = 16;

struct Dialog {
  int titleId;
  std::string text;
  int confirmId;
  int otherId;
  std::function<void(Reply)> answer;
};

// Dialogs share one window, so one that comes while another is up waits until she has answered that one, rather than
// take its place unread.
struct Dialogs {
  Handle<KeUIPlatformDialog> shown;
  std::deque<Dialog> waiting;
};

Dialogs& TheDialogs() {
  [[clang::no_destroy]] static Dialogs dialogs;
  // Those waiting go with the window that they wait for, or the next game would show them.
  [[maybe_unused]] static const bool kForgottenAtShutdown = [] {
    MainLoop::OnShutdown().Subscribe([] { dialogs = {}; });
    return true;
  }();
  return dialogs;
}

void Show(Dialog dialog) {
  Dialogs& dialogs = TheDialogs();
  dialogs.shown = KeUIManager::Instance().OpenNotice<KeUIPlatformDialog>("Prefabs/Platform_Dialog");
  const auto answered = [answer = std::move(dialog.answer)](Reply reply) {
    Dialogs& dialogs = TheDialogs();
    dialogs.shown = nullptr;
    answer(reply);
    if (dialogs.waiting.empty() || dialogs.shown) return;
    Dialog next = std::move(dialogs.waiting.front());
    dialogs.waiting.pop_front();
    Show(std::move(next));
  };
  if (!dialogs.shown) return Later([answered] { answered(Reply::Closed); });
  dialogs.shown->Init(dialog.titleId, dialog.text, dialog.confirmId, dialog.otherId, answered);
}

}  // namespace

void ShowDialog(int titleId, const std::string& text, int confirmId, int otherId, std::function<void(Reply)> answer) {
  Dialog dialog{titleId, text, confirmId, otherId, std::move(answer)};
  Dialogs& dialogs = TheDialogs();
  if (dialogs.shown) return dialogs.waiting.push_back(std::move(dialog));
  Show(std::move(dialog));
}

Script& TheScript() {
  [[clang::no_destroy]] static Script script;
  return script;
}

void Later(std::function<void()> answer) { CallAfter({}, 0, std::move(answer)); }

void Ask(Outcome scripted, int titleId, const std::string& text, int confirmId, std::function<void(Outcome)> answer) {
  if (scripted != Outcome::Usual) return Later([=] { answer(scripted); });
  ShowDialog(titleId, text, confirmId, kTextCancel,
             [answer](Reply reply) { answer(reply == Reply::Confirmed ? Outcome::Succeed : Outcome::Cancel); });
}

void Tell(int titleId, const std::string& text, std::function<void()> onClose) {
  ShowDialog(titleId, text, kTextOk, 0, [onClose](Reply) {
    if (onClose) onClose();
  });
}

namespace {

// Where the game server hears from the platform's services: beside its API, on the same host.
std::string ServiceUrl(std::string_view route) {
  const std::string& api = KeDataManager::Instance().EntryMeta->GetEntryUrl();
  const std::size_t path = api.find("/api/");
  return (path == std::string::npos ? api : api.substr(0, path)) + std::string(route);
}
std::string SettlementUrl() { return ServiceUrl("/store/settle"); }
// The game server's answer to an order it will not pay.
constexpr int kRefusedStatus = 409;

// Orders paid for whose settlement the game server has not answered yet, kept over a crash or a lost connection.
constexpr char kPendingOrdersKey[] = "StandIn.PendingOrders";

json::Array PendingOrders() {
  try {
    return json::Parse(Preferences::GetString(kPendingOrdersKey, "[]")).Items();
  } catch (const std::exception& error) {
    LogWarning(Format("[StandIn] the pending orders were unreadable: {0}", error.what()));
    return {};
  }
}

void KeepPendingOrders(const json::Array& orders) {
  if (orders.empty()) {
    Preferences::DeleteKey(kPendingOrdersKey);
  } else {
    Preferences::SetString(kPendingOrdersKey, json::Value(orders).ToJson());
  }
  Preferences::Save();
}

void KeepPending(const json::Value& order) {
  json::Array orders = PendingOrders();
  orders.push_back(order);
  KeepPendingOrders(orders);
}

void ForgetPending(const std::string& orderId) {
  json::Array orders = PendingOrders();
  std::erase_if(orders, [&](const json::Value& order) { return order["order_id"].AsString() == orderId; });
  KeepPendingOrders(orders);
}

// What the server refused the order for, from its answer; KTR_SUCCESS when it took it.
KTResult RefusalOf(const HttpResponse& response) {
  if (response.status != kRefusedStatus) return KTResult::KTR_SUCCESS;
  return ParseEnum<KTResult>(response.Header("Kest-Result").value_or("")).value_or(KTResult::KTR_PAYMENT_CONSUME_FAIL);
}

// Whatever the server answers, it has heard the order, and it pays each order once; only silence is tried again. A
// refused order is not charged.
Task<Settlement> SendOrderAsync(json::Value order) {
  LogInfo("[StandIn] Settling order " + order["order_id"].AsString());
  // Given up as the game's own requests are: the purchase holds the player up until it is settled or kept for later.
  const HttpResponse response =
      co_await SendHttp({.url = SettlementUrl(),
                         .method = "POST",
                         .headers = {{"Content-Type", "application/json"}},
                         .body = order.ToJson(),
                         .timeoutSeconds = std::max(KeConfigManager::Current().RequestTimeoutSeconds, 0.0)});
  const KTResult refusal = RefusalOf(response);
  if (response.IsError() && refusal == KTResult::KTR_SUCCESS) {
    LogWarning("[StandIn] the purchase was not settled, and is kept for the next login: " + response.Error());
    co_return Settlement{.isKept = true};
  }
  ForgetPending(order["order_id"].AsString());
  if (refusal != KTResult::KTR_SUCCESS) LogInfo("[StandIn] the game server refused the order: " + EnumName(refusal));
  co_return Settlement{.refusal = refusal};
}

Task<> SettleAsync(std::string productId, std::string rowId, std::function<void(Settlement)> answer) {
  const json::Value order(json::Object{
      {"order_id", ToHex(SecureRandomBytes(12))}, {"product_id", productId}, {"row_id", ParseInt(rowId).value_or(0)}});
  // The money is taken from here on, so the order is kept before it is sent.
  KeepPending(order);
  answer(co_await SendOrderAsync(order));
}

}  // namespace

void Settle(const std::string& productId, const std::string& rowId, std::function<void(Settlement)> answer) {
  SettleAsync(productId, rowId, std::move(answer));
}

Task<> TellChatHeardAsync(bool isGuildChannel, std::string text, int speechBubbleId) {
  const HttpResponse response = co_await SendHttp(
      {.url = ServiceUrl("/chat/heard"),
       .method = "POST",
       .headers = {{"Content-Type", "application/json"}},
       .body =
           json::Value(json::Object{{"guild", isGuildChannel}, {"text", text}, {"bubble", speechBubbleId}}).ToJson(),
       .timeoutSeconds = std::max(KeConfigManager::Current().RequestTimeoutSeconds, 0.0)});
  if (response.IsError()) LogWarning("[StandIn] the game server did not hear the chat: " + response.Error());
}

void TellChatHeard(bool isGuildChannel, const std::string& text, int speechBubbleId) {
  TellChatHeardAsync(isGuildChannel, text, speechBubbleId);
}

void SettlePending() {
  for (const json::Value& order : PendingOrders()) SendOrderAsync(order);
}

namespace {

// A digest of the account made on this computer, kept apart from the preferences, tells an account lost with both of
// their files, or changed in them, from a first start.
constexpr char kAccountCheckName[] = "account.check";

std::string CheckOf(std::string_view id) { return ToHex(Md5(id)); }

// Nothing when there is none, or when it is damaged itself and so cannot tell.
std::optional<std::string> KeptCheck() {
  const std::optional<std::string> text = TryReadFile(DataFolder() / kAccountCheckName);
  if (!text || text->size() != CheckOf("").size() || !std::ranges::all_of(*text, ::isxdigit)) return std::nullopt;
  return text;
}

void KeepCheck(std::string_view id) {
  try {
    WriteFile(DataFolder() / kAccountCheckName, CheckOf(id));
  } catch (const IoError& error) {
    LogWarning(Format("[StandIn] the account's check could not be kept: {0}", error.what()));
  }
}

// She hears of a new account made in place of one that this computer had, rather than find her progress gone.
void TellOfNewAccount(const std::optional<std::string>& check) {
  const bool isDamaged = Preferences::GetHealth() == Preferences::Health::Damaged;
  const bool isChanged = Preferences::HasKey(kAccountKey);
  if (!isDamaged && !isChanged && !check) return;
  LogWarning("[StandIn] the saved account could not be read, so a new one is made");
  Tell(kTextAccountTitle, GetString(isChanged ? kTextAccountChanged : isDamaged ? kTextAccountLost : kTextAccountGone));
}

void Use(const std::string& id) {
  Preferences::SetString(kAccountKey, id);
  Preferences::Save();
  KeepCheck(id);
}

std::string NewAccount() {
  // The id is all that the local server asks at the login, so nobody may guess it; ids once made from the clock
  // stay as they are.
  std::string id = "guest" + ToHex(SecureRandomBytes(kAccountIdBytes));
  Use(id);
  return id;
}

// The guests of this computer, kept beside the account in use so that a second player's game leaves the first's.
constexpr char kGuestsKey[] = "LocalPlatformGuests";

void WriteGuests(const List<Guest>& guests) {
  json::Array kept;
  for (const Guest& guest : guests) {
    kept.emplace_back(json::Object{{"id", guest.id}, {"father", guest.fatherName}, {"daughter", guest.daughterName}});
  }
  Preferences::SetString(kGuestsKey, json::Value(std::move(kept)).ToJson());
  Preferences::Save();
}

}  // namespace

std::string DeviceAccountId() {
  const std::optional<std::string> check = KeptCheck();
  if (Preferences::HasKey(kAccountKey)) {
    const std::string id = Preferences::GetString(kAccountKey);
    // An account made before its check was kept is taken as it stands.
    if (!check) KeepCheck(id);
    if (!check || *check == CheckOf(id)) return id;
  }
  TellOfNewAccount(check);
  return NewAccount();
}

List<Guest> Guests() {
  List<Guest> guests;
  try {
    const json::Value kept = json::Parse(Preferences::GetString(kGuestsKey, "[]"));
    for (const json::Value& each : kept.Items()) {
      Guest guest{each["id"].AsString(), each["father"].AsString(), each["daughter"].AsString()};
      if (!guest.id.empty()) guests.push_back(std::move(guest));
    }
  } catch (const std::exception& error) {
    LogWarning(Format("[StandIn] the guests of this computer were unreadable: {0}", error.what()));
  }
  return guests;
}

void NameGame(const std::string& accountId, const std::string& fatherName, const std::string& daughterName) {
  if (accountId != Preferences::GetString(kAccountKey)) return;
  List<Guest> guests = Guests();
  std::erase_if(guests, [&](const Guest& guest) { return guest.id == accountId; });
  guests.insert(guests.begin(), {accountId, fatherName, daughterName});
  WriteGuests(guests);
}

void UseGuest(const std::string& id) {
  if (Guests().IndexWhere([&](const Guest& guest) { return guest.id == id; }) >= 0) Use(id);
}

void UseNewGuest() { NewAccount(); }

bool IsNewGuestWithoutGame() {
  const List<Guest> guests = Guests();
  const std::string id = Preferences::GetString(kAccountKey);
  return !guests.empty() && guests.IndexWhere([&](const Guest& guest) { return guest.id == id; }) < 0;
}

}  // namespace StandIn
}  // namespace kest
