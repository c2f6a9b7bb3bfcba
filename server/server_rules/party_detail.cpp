#include "server/server_rules/party_detail.h"

#include "server/server_rules/characters.h"
#include "server/server_rules/neighbours.h"

namespace kest::server {

List<Ref<EquipProto>> PartyDetail::AnsweredEquips() const {
  List<Ref<EquipProto>> answered;
  answered.reserve(equips.size());
  for (const SharedEquip& piece : equips) answered.push_back(records::Clone(piece));
  return answered;
}

PartyDetail OwnDetail(const Call& call, PartyType type) {
  PartyDetail detail{.lv = call.user.lv,
                     .mainJob = JobOf(call, MainChar(call)->char_id),
                     .avatarId = call.user.avatar_id,
                     .eduTotal = EducationTotal(*call.account.edu_info)};
  detail.chars = PartyOf(call, type);
  for (const auto& member : detail.chars) {
    for (const auto& worn : member->char_equip) {
      if (const auto equip = FindBy(call.ReadEquips(), &EquipProto::equip_idx, worn->equip_idx)) {
        detail.equips.push_back(equip);
      }
    }
  }
  return detail;
}

PartyDetail DetailOf(Call& call, std::int64_t userIdx, PartyType type) {
  if (userIdx == call.user.user_idx) return OwnDetail(call, type);
  const Neighbour neighbour = NeedNeighbour(call, userIdx);
  PartyDetail detail{.chars = neighbour.party,
                     .lv = neighbour.lv,
                     .mainJob = neighbour.main_job,
                     .avatarId = neighbour.avatar_id,
                     .eduTotal = neighbour.edu_total};
  detail.equips.assign(neighbour.equips.begin(), neighbour.equips.end());
  return detail;
}

}  // namespace kest::server
