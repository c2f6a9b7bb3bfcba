// A piece of equipment shared with the saved account is changed only through the call that asks for it, the list of
// them is reordered, cut or added to only through the call, and a request that only reads changes nothing of her
// account. Each wrong spelling below, alone, must not compile in the build that players run; the rest must.
#include <algorithm>
#include <utility>

#include "protocol/character_item/inventory.h"
#include "protocol/core/login.h"
#include "protocol/core/user.h"
#include "server/handler.h"
#include "server/server_rules/party_detail.h"

namespace kest::server {

// The login's answer shares her pieces with the account.
UserLoginRes LoginAnswer(const Call& call) { return {.equips = call.ReadEquips()}; }

void ChangedAsAsked(Call& call) {
  ++call.Equip("1")->enchant;
  for (const auto& piece : call.ReadEquips()) call.Equip(piece->equip_idx)->enchant = 0;
  call.Equips().pop_back();
  std::ranges::reverse(call.Equips());
  std::swap(call.Equips()[0], call.Equips()[1]);
  call.AddEquip(records::Clone(call.ReadEquips().front()));
  call.RemoveEquip("1");
  ++OwnDetail(call, PartyType::PARTY_NORMAL).AnsweredEquips().front()->enchant;
  const SharedEquips copy = call.account.equips;
  const int count = call.account.equips.Count() + static_cast<int>(copy.size());
  call.account.last_serial += count;
}

void ChangedBehind(Call& call) {
#if defined(KEST_READ_EQUIPS)
  ++call.ReadEquips().front()->enchant;
#elif defined(KEST_ACCOUNT_EQUIPS)
  ++call.account.equips.front()->enchant;
#elif defined(KEST_EACH_PIECE)
  for (const auto& piece : call.account.equips) piece->enchant = 0;
#elif defined(KEST_LIST_REFERENCE)
  auto& pieces = call.account.equips;
  pieces[0]->enchant = 1;
#elif defined(KEST_LIST_REFERENCE_NAMED)
  List<Ref<EquipProto>>& pieces = call.account.equips;
  pieces[0]->enchant = 1;
#elif defined(KEST_FOUND_PIECE)
  ++FindBy(call.ReadEquips(), &EquipProto::equip_idx, "1")->enchant;
#elif defined(KEST_WHOLE_LIST)
  ++call.Equips().front()->enchant;
#elif defined(KEST_OWN_DETAIL)
  ++OwnDetail(call, PartyType::PARTY_NORMAL).equips.front()->enchant;
#elif defined(KEST_LOGIN_ANSWER)
  ++LoginAnswer(call).equips.front()->enchant;
#elif defined(KEST_LIST_SORTED)
  std::ranges::sort(call.account.equips, {}, [](const SharedEquip& piece) { return piece->enchant; });
#elif defined(KEST_READ_LIST_SORTED)
  std::ranges::sort(call.ReadEquips(), {}, [](const SharedEquip& piece) { return piece->enchant; });
#elif defined(KEST_LIST_REVERSED)
  std::ranges::reverse(call.account.equips);
#elif defined(KEST_PIECE_REPLACED)
  call.account.equips[0] = records::Clone(call.ReadEquips()[0]);
#elif defined(KEST_PIECES_SWAPPED)
  std::swap(call.account.equips[0], call.account.equips[1]);
#elif defined(KEST_LIST_ASSIGNED)
  call.account.equips = Account{}.equips;
#elif defined(KEST_LISTS_SWAPPED)
  Account other;
  std::swap(call.account.equips, other.equips);
#elif defined(KEST_ACCOUNT_ASSIGNED)
  call.account = Account{};
#elif defined(KEST_LIST_CUT)
  call.account.equips.pop_back();
#elif defined(KEST_LIST_ADDED)
  call.account.equips.push_back(call.ReadEquips().front());
#elif defined(KEST_LIST_CLEARED)
  call.account.equips.clear();
#endif
}

// A request that writes gets the call to change.
KEST_HANDLE(EquipItemSellReq) {
  for (const auto& idx : req.equip_idx_list) ++call.Equip(idx)->enchant;
}

// A request that reads gets her account and what it shares only to read; the answer holds copies of its own.
KEST_HANDLE(UserProfileDetailReq) {
  const PartyDetail detail = DetailOf(call, req.user_idx, PartyType::PARTY_NORMAL);
  res.char_list = detail.AnsweredChars();
  ++res.char_list.front()->awaken_lv;
  res.lv = call.user.lv;
  res.edu_total = call.State<Account>().user_info->lv;
#if defined(KEST_READ_DETAIL_CHARS)
  ++detail.chars.front()->awaken_lv;
#elif defined(KEST_READ_DETAIL_ANSWERED)
  res.char_list = detail.chars;
#elif defined(KEST_READ_USER)
  ++call.user.lv;
#elif defined(KEST_READ_ACCOUNT)
  call.account.main_chars.clear();
#elif defined(KEST_READ_STATE)
  ++call.State<Account>().last_serial;
#elif defined(KEST_READ_PIECE)
  ++call.Equip("1")->enchant;
#elif defined(KEST_READ_WHOLE_LIST)
  call.Equips().clear();
#endif
}

}  // namespace kest::server
