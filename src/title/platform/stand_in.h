#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/list.h"
#include "protocol/core/result.h"

// What the local stand-ins for the platform SDKs share.
namespace kest::StandIn {

// Usual is success, or whatever the player answers where the real SDK would ask.
enum class Outcome { Usual, Succeed, Fail, Cancel };

// How the stand-ins behave, and what they were told. Tests edit and read it.
struct Script {
  Outcome init = Outcome::Usual;
  Outcome login = Outcome::Usual;
  Outcome serverCheck = Outcome::Usual;
  Outcome purchase = Outcome::Usual;
  // Logging out, linking, coupons.
  Outcome account = Outcome::Usual;
  Outcome advert = Outcome::Usual;
  Outcome chat = Outcome::Usual;
  std::map<std::string, std::string, std::less<>> remoteConfig;

  struct Notification {
    int id;
    double minutesAhead;
    std::string title;
    std::string message;
  };
  List<Notification> notifications;
  // The latest value of each analytics event.
  std::map<std::string, std::string> events;
};
Script& TheScript();

// On the next frame, as an SDK's answers come.
void Later(std::function<void()> answer);
// Answers with Succeed, Fail or Cancel: as scripted, or else as the player decides in a dialog.
void Ask(Outcome scripted, int titleId, const std::string& text, int confirmId, std::function<void(Outcome)> answer);
// How the player left a dialog: by its confirming button, by its other one, or by closing it.
enum class Reply { Closed, Confirmed, Other };
// A dialog of the stand-ins; otherId 0 gives it no other button. One that comes while another is up waits its turn.
void ShowDialog(int titleId, const std::string& text, int confirmId, int otherId, std::function<void(Reply)> answer);
// A dialog with nothing to decide.
void Tell(int titleId, const std::string& text, std::function<void()> onClose = {});

// What became of an order: settled, refused with what the server refused it for, or kept to be sent again at the next
// login, as the server could not take it in just now.
struct Settlement {
  KTResult refusal = KTResult::KTR_SUCCESS;
  bool isKept = false;
};
// The store's side of a paid purchase: tells the game server, on the player's session, which row of which product was
// paid for, then answers with what became of it. The server pays each order once; a refused one is not charged.
void Settle(const std::string& productId, const std::string& rowId, std::function<void(Settlement)> answer);
// What she is told of a purchase kept for later, which is not in her mail yet.
inline constexpr int kTextPurchaseKept = 9007038;
// Sends again the orders whose settlement had no answer, as a store does when the game starts again after a crash.
void SettlePending();

// The chat service's side of a line that the player said on a channel: tells the game server, on the player's session,
// as the service's own hook would, so that other players there can answer. Nobody waits for it.
void TellChatHeard(bool isGuildChannel, const std::string& text, int speechBubbleId);

// The account that this installation logs in with, made up on first use.
std::string DeviceAccountId();

// A guest who has played on this computer, and whose game it played last.
struct Guest {
  std::string id;
  std::string fatherName;
  std::string daughterName;
};
// The latest first. Each stays for its player to come back to after a logout.
List<Guest> Guests();
// Notes whose game the account played, when it is this installation's.
void NameGame(const std::string& accountId, const std::string& fatherName, const std::string& daughterName);
// Logs in from now on as that guest of Guests(), or as a new one.
void UseGuest(const std::string& id);
void UseNewGuest();
// Whether the account in use began no game that is kept here while others did, as when a new guest left before her
// game began: the title offers the kept games again rather than log her in.
bool IsNewGuestWithoutGame();

}  // namespace kest::StandIn
