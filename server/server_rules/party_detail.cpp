/*
 * Gathers what a party view shows, from the player's own account or from a neighbour's record.
 * Both paths fill the same PartyDetail, whose lists refer to shared records. The Answered methods
 * clone those records when an answer is built.
 */
#include "server/server_rules/party_detail.h"

#include "server/server_rules/characters.h"
#include "server/server_rules/neighbours.h"

namespace kest::server {

namespace {

// Clones record by record and keeps the order, so changing a result leaves the shared list as it
// was.
template <class T>
List<Ref<T>> Copies(const List<Ref<const T>>& shared) {
  List<Ref<T>> copies;
  copies.reserve(shared.size());
  for (const Ref<const T>& record : shared) copies.push_back(records::Clone(record));
  return copies;
}

}  // namespace

List<Ref<CharProto>> PartyDetail::AnsweredChars() const { return Copies(chars); }

List<Ref<EquipProto>> PartyDetail::AnsweredEquips() const { return Copies(equips); }

PartyDetail OwnDetail(const Reading& call, PartyType type) {
  PartyDetail detail{.lv = call.user.lv,
                     .mainJob = JobOf(call, MainChar(call)->char_id),
                     .avatarId = call.user.avatar_id,
                     .eduTotal = EducationTotal(*call.account.edu_info)};
  const List<Ref<CharProto>> party = PartyOf(call, type);
  // Copies the references, not the characters; the element type turns const here.
  detail.chars.assign(party.begin(), party.end());
  for (const auto& member : detail.chars) {
    for (const auto& worn : member->char_equip) {
      // Pieces are gathered in party order, then in each member's own order. A worn index that
      // matches no owned piece adds nothing.
      if (const auto equip = FindBy(call.ReadEquips(), &EquipProto::equip_idx, worn->equip_idx)) {
        detail.equips.push_back(equip);
      }
    }
  }
  return detail;
}

PartyDetail DetailOf(const Reading& call, std::int64_t userIdx, PartyType type) {
  // The party type matters just for the player herself; the neighbour path ignores it.
  if (userIdx == call.user.user_idx) return OwnDetail(call, type);
  const Neighbour neighbour = NeedNeighbour(call, userIdx);
  PartyDetail detail{.chars = {neighbour.party.begin(), neighbour.party.end()},
                     .lv = neighbour.lv,
                     .mainJob = neighbour.main_job,
                     .avatarId = neighbour.avatar_id,
                     .eduTotal = neighbour.edu_total};
  detail.equips.assign(neighbour.equips.begin(), neighbour.equips.end());
  return detail;
}

}  // namespace kest::server
