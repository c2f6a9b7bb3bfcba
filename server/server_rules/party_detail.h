#pragma once

#include "server/call.h"

namespace kest::server {

// What every party-detail answer holds. Her own pieces are those of her account, shared with it as saved, and so only
// read here; a neighbour's are his own copies, read the same.
struct PartyDetail {
  List<Ref<CharProto>> chars;
  SharedEquips equips;
  int lv = 0;
  int mainJob = 0;
  int avatarId = 0;
  int eduTotal = 0;

  // The pieces as an answer holds them, each a copy of its own, which nothing else shares.
  List<Ref<EquipProto>> AnsweredEquips() const;
};

PartyDetail OwnDetail(const Call& call, PartyType type);
// Hers when the user is the player herself, else a neighbour's, who fields the same party everywhere.
PartyDetail DetailOf(Call& call, std::int64_t userIdx, PartyType type);

}  // namespace kest::server
