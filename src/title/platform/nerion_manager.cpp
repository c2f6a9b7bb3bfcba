/*
 * Drives the platform through a bridge called by method name, and takes its answers as the
 * bridge's listener. Starting up is a chain: InitializeSdk sends callStart, onInit sends
 * callLogin, and onLogin stores the account and reports success. Since answers come later, the
 * callbacks wait in members until the matching on-method runs. Purchases of both kinds share Pay
 * on the way out and FinishPayment on the way back.
 */
#include "title/platform/nerion_manager.h"

#include "core/config/entry_meta.h"
#include "core/debug.h"
#include "core/define/analytics_events.h"
#include "core/game_lifecycle_manager.h"
#include "core/singleton_making.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "tables/client/text.h"
#include "title/platform/sdk_payload.h"
#include "title/title_process.h"
#include "ui/utils/messages.h"

namespace kest {

KEST_SINGLETON(KeNerionManager);
namespace {

constexpr double kSecondsBetweenServerChecks = 2;
constexpr int kTextAskForRating = 2002620;

}  // namespace

void KeNerionManager::Initialize() {
  // Subscribed before a bridge need exist; events that come earlier than InitializeSdk are dropped
  // by Call.
  Data().Events->UserExperience.Subscribe(
      this, [this](const KeDataEvents::GameEvent& event) { GameEvent(event.key, event.value); });
  Data().Events->RoleLoggedIn.Subscribe(this, [this](const KeDataEvents::Role& role) {
    role.isNew ? Call("callNewRole", {role.roleId, role.roleName})
               : Call("callSaveRole", {role.roleId, role.roleName, role.roleLevel});
    Call("callStartGameForEventRecorded");
  });
}

// Both functions must be callable, as the answers invoke them unchecked. A second call replaces
// them and starts again on the same bridge.
void KeNerionManager::InitializeSdk(std::function<void()> successFunc, std::function<void(int)> failFunc) {
  m_delSuccessFunc = std::move(successFunc);
  m_delFailFunc = std::move(failFunc);
  KeDebug::Log("Nerion initPlugin");
  if (!bridge) bridge = NerionBridge::CreateLocal(*this);
  Call("callStart");
}

bool KeNerionManager::Call(std::string_view method, const List<std::string>& arguments) {
  return bridge && bridge->Call(method, arguments);
}

// The platform's screens pause the game, which is no reason to schedule notifications.
void KeNerionManager::ShowScreen(std::string_view method, const List<std::string>& arguments) {
  Data().SkipLocalPush = true;
  Call(method, arguments);
}

void KeNerionManager::Logout() {
  Call("callLogout");
  KeGameLifecycleManager::QuitGame();
}

void KeNerionManager::CheckSelectedServer() {
  // Widened to 64 bits before adding, so the sum is not cut to int. A server code of 1000 with
  // index 3 sends "1003".
  Call("callCheckServer", {ToString(std::int64_t{Data().EntryMeta->GetServerCode()} + Data().SelectedServerIdx())});
}

void KeNerionManager::RequestPurchase(int id, const std::string& productId, KePurchaseCallbacks callbacks) {
  // The order matters: the local platform settles the first argument as the product and the second
  // as the row.
  Pay("callSinglePay", {productId, ToString(id)}, std::move(callbacks));
}

void KeNerionManager::RequestPurchaseVHCenter(KePurchaseCallbacks callbacks) {
  Pay("callPayCenter", {ToString(Data().User->Lv.Value())}, std::move(callbacks));
}

void KeNerionManager::Pay(std::string_view method, const List<std::string>& arguments, KePurchaseCallbacks callbacks) {
  Data().UserExperienceEvent(KeDefine::VH_EVENT_ENTER_PAYMENT, "");
  // Stored before the call so that the answer finds it. There is one slot, so one purchase is
  // tracked at a time.
  purchase = std::move(callbacks);
  ShowScreen(method, arguments);
}

void KeNerionManager::RatingApp() {
  Data().UserExperienceEvent(KeDefine::VH_EVENT_COMMENT_COMPLETION, "");
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextAskForRating), EMessageBox::Ok_Cancel,
                            Guarded([this] { ShowScreen("RatingAppScore"); }));
}

void KeNerionManager::onInit(const std::string& text) {
  if (text.empty()) return m_delFailFunc(0);
  if (text == "exit") return KeGameLifecycleManager::QuitApplication();
  Call("callLogin");
}

void KeNerionManager::onLogin(const std::string& json) {
  const SdkPayload login(json);
  // Checked before anything is stored, so a refused login leaves the earlier values alone.
  // Unreadable JSON has no members and fails here too.
  if (login.Text("userId").empty() || login["sessionId"].IsNull() || login["token"].IsNull()) return m_delFailFunc(0);
  userId = login.Text("userId");
  sessionId = login.Text("sessionId");
  token = login.Text("token");
  m_delSuccessFunc();
}

void KeNerionManager::onCheckServer(const std::string& json) {
  const Handle<KeTitleProcess> title = KeTitleProcess::Find();
  // With no title left to log in, the asking stops.
  if (!title) return;
  if (SdkPayload(json).Text("status") == "0") return void(title->LoginAsync());
  // A status other than "0", or none at all, leads to another check. The selected server is read
  // again each time, so a changed selection counts from the next check.
  CallAfter(title, kSecondsBetweenServerChecks, [this] { CheckSelectedServer(); });
}

void KeNerionManager::onMemberCenter(const std::string& text) {
  if (text == "logout") KeGameLifecycleManager::QuitGame();
}

// Returns true just for a purchase that succeeded and was not kept. For example, isSuccess false
// with isKept true runs cancel alone and returns false.
bool KeNerionManager::FinishPayment(const std::string& json) {
  // Emptied before any callback runs, so a callback may start another purchase without losing it,
  // and a repeated answer meets callbacks that do nothing.
  const KePurchaseCallbacks callbacks = std::exchange(purchase, {});
  const SdkPayload payload(json);
  const bool isSuccess = payload["isSuccess"].AsBool();
  callbacks.cancel();
  // A payment kept to be settled later has been told of already, and is neither thanked for nor failed.
  if (payload["isKept"].AsBool()) return false;
  isSuccess ? callbacks.success() : callbacks.failure(0);
  return isSuccess;
}

void KeNerionManager::onSinglePay(const std::string& json) {
  // The mark is set after the shop's callbacks have run, and not for a failed or kept payment.
  if (FinishPayment(json)) Data().NewMark->IsDirty.Set(true);
}

void KeNerionManager::onPayCenter(const std::string& json) { FinishPayment(json); }

void KeNerionManager::onFacebookShare(const std::string&) {
  // Taken out before it runs, so each action set runs at most once, and it may set a new one
  // itself.
  if (const auto action = std::exchange(m_onFacebookShare, nullptr)) action();
}

}  // namespace kest
