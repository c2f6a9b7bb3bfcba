/*
 * Plays the platform inside the game process. Call matches the method name, and the scripted
 * outcome from TheScript, read afresh at each call, decides the answer. Plain answers go through
 * Answer, pages through ShowPage and purchases through Pay. The listener hears each of them on a
 * later frame, not from inside Call.
 */
#include "engine/json/value.h"
#include "net/server_error_code.h"
#include "tables/client/text.h"
#include "title/platform/nerion_sdk.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

using StandIn::Outcome;
using StandIn::TheScript;

class LocalNerion : public NerionBridge {
 public:
  explicit LocalNerion(INerion& listener) : listener_(listener) {}

  // A name that matches no branch does nothing and still returns true, as every name does.
  bool Call(std::string_view method, const List<std::string>& arguments) override {
    if (method == "callStart") Answer(&INerion::onInit, InitAnswer());
    if (method == "callLogin") Answer(&INerion::onLogin, LoginAnswer());
    // A scripted Fail sends status 1, which makes KeNerionManager ask again, so a later change of
    // the script lets the next check through.
    if (method == "callCheckServer")
      Answer(&INerion::onCheckServer,
             TheScript().serverCheck == Outcome::Fail ? R"({"status":"1"})" : R"({"status":"0"})");
    if (method == "callSinglePay") Pay(&INerion::onSinglePay, arguments);
    // What the player would choose there is the store's own affair; nothing is settled.
    if (method == "callPayCenter") Pay(&INerion::onPayCenter, {});
    if (method == "callGameEvent") TheScript().events[arguments[0]] = arguments[1];
    // The prefix also takes in callFacebookShareImage, so both kinds of share end in
    // onFacebookShare.
    if (method.starts_with("callFacebookShare")) ShowPage([this] { listener_.onFacebookShare(""); });
    if (method == "callMemberCenter") ShowPage([this] { listener_.onMemberCenter(""); });
    if (method == "callLineShare" || method == "RatingAppScore" || method == "CsCenter") ShowPage({});
    return true;
  }

 private:
  using Callback = void (INerion::*)(const std::string&);

  // Must fit what KeNerionManager::onInit expects: empty text fails, "exit" quits, and other text
  // goes on to the login.
  static std::string InitAnswer() {
    if (TheScript().init == Outcome::Fail) return "";
    return TheScript().init == Outcome::Cancel ? "exit" : "ready";
  }

  static std::string LoginAnswer() {
    // An object without userId is how a login fails: onLogin finds the text empty and reports
    // failure.
    if (TheScript().login == Outcome::Fail || TheScript().login == Outcome::Cancel) return "{}";
    return json::Value(json::Object{{"userId", StandIn::DeviceAccountId()},
                                    {"sessionId", "local-session"},
                                    {"token", "local-nerion-token"}})
        .ToJson();
  }

  static void ShowPage(std::function<void()> onClose) {
    StandIn::Tell(9007027, GetString(9007028), std::move(onClose));
  }

  // The payload is captured by value because the callback runs after this method has returned.
  void Answer(Callback callback, std::string payload) {
    StandIn::Later([=, this] { (listener_.*callback)(payload); });
  }

  // The arguments are the product and the row, for a purchase that is settled with the game server.
  void Pay(Callback callback, List<std::string> arguments) {
    StandIn::Ask(TheScript().purchase, 9007021, GetString(9007022), 9007023, [=, this](Outcome outcome) {
      const auto answer = [=, this](bool isSuccess, bool isKept = false) {
        (listener_.*
         callback)(json::Value(json::Object{{"isSuccess", isSuccess}, {"isKept", isKept}, {"point", 0}}).ToJson());
      };
      // The pay centre passes no arguments, so its success is answered here without an order; a
      // cancelled or failed purchase also ends here, with isSuccess false.
      if (outcome != Outcome::Succeed || arguments.Count() < 2) return answer(outcome == Outcome::Succeed);
      StandIn::Settle(arguments[0], arguments[1], [answer](StandIn::Settlement settled) {
        // Paid and not yet in her mail: she hears so, rather than the thanks of a purchase that waits there.
        if (settled.isKept) {
          StandIn::Tell(9007021, GetString(StandIn::kTextPurchaseKept));
          return answer(false, true);
        }
        if (settled.refusal != KTResult::KTR_SUCCESS) KeServerErrorCode::ErrorCode(settled.refusal);
        answer(settled.refusal == KTResult::KTR_SUCCESS);
      });
    });
  }

  INerion& listener_;
};

}  // namespace

// The bridge keeps a reference, so the listener must outlive it.
std::unique_ptr<NerionBridge> NerionBridge::CreateLocal(INerion& listener) {
  return std::make_unique<LocalNerion>(listener);
}

}  // namespace kest
