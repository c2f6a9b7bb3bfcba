#pragma once

#include "server/call.h"

namespace kest::server {

// What every party-detail answer holds. Her own characters and pieces are those of her account, shared with it, and so
// only read here; a neighbour's are shared with everyone who meets him, read the same.
struct PartyDetail {
  List<Ref<const CharProto>> chars;
  SharedEquips equips;
  int lv = 0;
  int mainJob = 0;
  int avatarId = 0;
  int eduTotal = 0;

  // The characters and pieces as an answer holds them, each a copy of its own, which nothing else shares.
  List<Ref<CharProto>> AnsweredChars() const;
  List<Ref<EquipProto>> AnsweredEquips() const;
};

PartyDetail OwnDetail(const Reading& call, PartyType type);
// Hers when the user is the player herself, else a neighbour's, who fields the same party everywhere.
PartyDetail DetailOf(const Reading& call, std::int64_t userIdx, PartyType type);

}  // namespace kest::server
