// What playback needs to know about a battle record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/enum.h"
#include "protocol/core/battle.h"
#include "tables/fwd.h"

namespace kest {

enum class EBattleTeam { Ally, Enemy };
KEST_ENUM(EBattleTeam, Ally, Enemy);

struct BattleSlot {
  EBattleTeam team;
  int index;
};

// Nothing for an identifier that names no single fighter.
std::optional<BattleSlot> SlotOf(KTActorType actorType);
const List<Ref<EntryProto>>& EntriesOf(const BattleStartProto& record, EBattleTeam team);
// Nobody stands there, or somebody who is already out of the fight.
bool IsEmptyEntry(const Ref<EntryProto>& entry);
// Every amount is shown without its fraction.
std::int64_t WholePart(float amount);
// Of all its hits in order: a fighter that is hit twice is there twice.
List<Ref<BattleTargetProto>> TargetsOf(const BattleActionProto& action);

// The rows that say how a skill looks.
struct SkillRows {
  // Nothing when one of them is missing.
  static std::optional<SkillRows> Find(int skillId);
  // An action without a fighter is shown as the skill that starts a turn.
  static std::optional<SkillRows> Find(const BattleActionProto& action, bool hasFighter);

  // It heals or only changes buffs.
  bool IsSupport() const;
  // It shows no numbers on others, and nobody flinches.
  bool IsQuiet() const;

  Ref<KeTableSklActData> skill;
  Ref<KeTableSklActShowData> show;
  Ref<KeTableSkillTypeData> motion;
};

// Why the record cannot be played on a field with that many slots, if it cannot.
std::optional<std::string> FindRecordFault(const BattleStartProto& record, int allySlots, int enemySlots);

}  // namespace kest
