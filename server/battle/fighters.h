// Who takes part in a battle: a party of the account, a line-up of the tables, or anyone made up.
#pragma once

#include "protocol/core/battle.h"
#include "server/call.h"

namespace kest::server {

struct Fighter {
  // Lower its life_play for someone who comes hurt; at 0 the slot is empty. Its act_skill_list holds the skills in use.
  Ref<EntryProto> entry;
  Ref<CharParamProto> stats;
};

// By slot.
using Side = List<Fighter>;

enum class Team { Ally, Enemy };

// The kind of battle chooses among the main character's three sets of skills.
Side PartySide(const Reading& call, const List<Ref<CharProto>>& party, BattleType type);
// Anyone else's characters, as PartySide makes the player's. `job`, `avatarId` and `name` are for the main character.
Side CharacterSide(const KeTableSet& tables, const List<Ref<CharProto>>& party, int level, int job, int avatarId,
                   std::string_view name, BattleType type);
// A BtlSet row.
Side LineUp(const KeTableSet& tables, int btlSetId);
// Anyone at that level, without equipment. `job` is for the main character.
Fighter MakeFighter(const KeTableSet& tables, int charId, int level, int skillLevel = 1, int job = 0);

// Copies of the entries with their slots filled in, as records and previews list them.
List<Ref<EntryProto>> Entries(const Side& side, Team team);

}  // namespace kest::server
