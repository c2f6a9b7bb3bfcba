// A piece of equipment shared with the saved account is changed only through the call that asks for it. Each wrong
// spelling below, alone, must not compile in the build that players run; the rest must.
#include "protocol/core/login.h"
#include "server/call.h"
#include "server/server_rules/party_detail.h"

namespace kest::server {

// The login's answer shares her pieces with the account.
UserLoginRes LoginAnswer(const Call& call) { return {.equips = call.ReadEquips()}; }

void ChangedAsAsked(Call& call) {
  ++call.Equip("1")->enchant;
  for (const auto& piece : call.ReadEquips()) call.Equip(piece->equip_idx)->enchant = 0;
  call.Equips().pop_back();
  ++OwnDetail(call, PartyType::PARTY_NORMAL).AnsweredEquips().front()->enchant;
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
#endif
}

}  // namespace kest::server
