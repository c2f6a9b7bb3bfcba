#include "server/lost_changes.h"
#include "engine/text/date_time.h"
#include "protocol/core/login.h"
#include "server/handler.h"

// What a damaged journal of an old save undid is told to the player at her next login, once, in her words, and what
// the store sold among it is delivered again, as the store delivers a purchase that the game never acknowledged. So is
// an account that came back from its backup, with the time that it came back to, or one started anew.
namespace kest::server {
namespace {

// Rows of the Mail table: without a purchase from the store among the changes, and with one.
constexpr int kLostMail = 12;
constexpr int kLostPurchaseMail = 13;
constexpr int kRestoredMail = 14;
constexpr int kStartedAnewMail = 15;
constexpr int kMostNamed = 6;

// What a change was, in her words, by the request that made it or the server's work: the first that fits.
struct Words {
  std::string_view prefix;
  int text;
};
constexpr Words kWords[] = {
    {"MailReward", 1500195},
    {"StorePurchase", 1500196},
    {"GachaEquip", 1500197},
    {"Gacha", 1500198},
    {"CharSubSummon", 1500198},
    {"EquipItemSell", 1500199},
    {"EquipPieceSell", 1500199},
    {"MaterialSell", 1500199},
    {"CharPieceDecompose", 1500199},
    {"EquipEnchant", 1500200},
    {"EquipAutoEnchant", 1500200},
    {"EquipGodEnchant", 1500200},
    {"EquipOverEnchant", 1500200},
    {"EquipSlotExtend", 1500211},
    {"Equip", 1500201},
    {"CharEquip", 1500201},
    {"CharUnequip", 1500201},
    {"CharAutoEquip", 1500201},
    {"CharAutoUnequip", 1500201},
    {"Jewel", 1500201},
    {"Char", 1500202},
    {"StatTree", 1500202},
    {"Edu", 1500202},
    {"Guild", 1500203},
    {"ShopGuildGift", 1500203},
    {"Shop", 1500204},
    {"EventShop", 1500204},
    {"PassReward", 1500208},
    {"Pass", 1500204},
    {"VipExpBox", 1500208},
    {"Pvp", 1500205},
    {"Hunt", 1500206},
    {"FastHunt", 1500206},
    {"Boss", 1500207},
    {"DayDungeon", 1500207},
    {"EventDungeon", 1500207},
    {"DefenseWar", 1500207},
    {"TrialTower", 1500207},
    {"PartyRaid", 1500207},
    {"LandWar", 1500207},
    {"Mission", 1500208},
    {"Achieve", 1500208},
    {"TimeMission", 1500208},
    {"StarterMission", 1500208},
    {"Attendance", 1500208},
    {"ChatHeard", 1500209},
    {"ChatMessage", 1500209},
};
constexpr int kOtherChanges = 1500210;

int WordsFor(std::string_view what) {
  for (const Words& words : kWords) {
    if (what.starts_with(words.prefix)) return words.text;
  }
  return kOtherChanges;
}

// "#A#B" stands for the texts A and B, as a list.
std::string Named(const List<NullableString>& undone) {
  std::vector<int> texts;
  for (const std::string& what : undone) {
    const int text = WordsFor(what);
    if (std::ranges::find(texts, text) == texts.end()) texts.push_back(text);
  }
  if (texts.empty() || std::ssize(texts) > kMostNamed) texts = {kOtherChanges};
  std::string named;
  for (const int text : texts) named += "#" + std::to_string(text);
  return named;
}

void TellLostChanges(Call& call) {
  LostChanges& lost = call.State<LostChanges>();
  if (lost.count <= 0) return;
  const List<Ref<SettledOrder>> orders = lost.orders;
  SendMail(call, orders.empty() ? kLostMail : kLostPurchaseMail)->msg_param_list = {std::to_string(lost.count),
                                                                                    Named(lost.undone)};
  lost = {};
  for (const auto& order : orders) {
    if (order) call.Raise(StorePurchase{order->order_id, order->product_id, order->row_id});
  }
}

// Its orders are delivered by the game, each settled as it is.
void TellRestored(Call& call) {
  RestoredAccount& restored = call.State<RestoredAccount>();
  if (restored.is_started_anew) {
    SendMail(call, kStartedAnewMail);
  } else if (restored.restored_to > 0) {
    const DateTime time = DateTime::FromUnixSeconds(static_cast<double>(restored.restored_to));
    SendMail(call, kRestoredMail)->msg_param_list = {
        time.AddHours(call.constants.BaseTimeZone).ToString("yyyy-MM-dd HH:mm")};
  }
  restored.restored_to = 0;
  restored.is_started_anew = false;
}

}  // namespace

KEST_AFTER(UserLoginReq) {
  TellLostChanges(call);
  TellRestored(call);
}

}  // namespace kest::server
