#include "battle/battle_record.h"

#include "data/data_manager.h"
#include "engine/text/format.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using Fault = std::optional<std::string>;

constexpr int kDmgTypeHeal = 4;
constexpr int kDmgTypeBuff = 5;

Fault FindSideFault(const List<Ref<EntryProto>>& entries, int slots) {
  if (entries.Count() > slots) return Format("{0} fighters for {1} slots", entries.Count(), slots);
  for (const Ref<EntryProto>& entry : entries) {
    if (!IsEmptyEntry(entry) && !KeDataManager::GetCharShow(entry->char_id, entry->job, entry->avatar_id)) {
      return Format("no show row for character {0}", entry->char_id);
    }
  }
  return std::nullopt;
}

bool NamesFighter(const BattleStartProto& record, KTActorType actorType) {
  const std::optional<BattleSlot> slot = SlotOf(actorType);
  if (!slot) return false;
  const List<Ref<EntryProto>>& entries = EntriesOf(record, slot->team);
  return entries.HasIndex(slot->index) && !IsEmptyEntry(entries[slot->index]);
}

Fault FindActionFault(const BattleStartProto& record, const Ref<BattleActionProto>& action) {
  const auto isDamaged = [](const Ref<BattleAtkProto>& hit) { return !hit || hit->target_list.Contains(nullptr); };
  if (!action || std::ranges::any_of(action->atk_list, isDamaged)) return "an incomplete action";
  if (SkillRows::Find(*action, NamesFighter(record, action->actor_type))) return std::nullopt;
  return Format("no rows for skill {0} of {1}", action->skill_id, action->actor_type);
}

}  // namespace

std::optional<BattleSlot> SlotOf(KTActorType actorType) {
  using enum KTActorType;
  const auto from = [&](KTActorType first) { return static_cast<int>(actorType) - static_cast<int>(first); };
  if (actorType >= Ally1 && actorType <= Ally18) return BattleSlot{EBattleTeam::Ally, from(Ally1)};
  if (actorType >= Enemy1 && actorType <= Enemy6) return BattleSlot{EBattleTeam::Enemy, from(Enemy1)};
  return std::nullopt;
}

const List<Ref<EntryProto>>& EntriesOf(const BattleStartProto& record, EBattleTeam team) {
  return team == EBattleTeam::Ally ? record.ally_list : record.enemy_list;
}

bool IsEmptyEntry(const Ref<EntryProto>& entry) {
  return !entry || entry->char_id == 0 || WholePart(entry->life_play) <= 0;
}

std::int64_t WholePart(float amount) {
  constexpr float kLargest = 1e18f;
  return std::isnan(amount) ? 0 : static_cast<std::int64_t>(std::clamp(amount, -kLargest, kLargest));
}

List<Ref<BattleTargetProto>> TargetsOf(const BattleActionProto& action) {
  List<Ref<BattleTargetProto>> targets;
  for (const Ref<BattleAtkProto>& hit : action.atk_list) {
    if (hit) targets.Append(hit->target_list);
  }
  std::erase(targets, nullptr);
  return targets;
}

std::optional<SkillRows> SkillRows::Find(int skillId) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto skill = tables.SklAct()[skillId];
  if (!skill) return std::nullopt;
  const SkillRows rows{skill, tables.SkillActiveShow()[skill->Show], tables.SkillType()[skill->FxType]};
  return rows.show && rows.motion ? std::optional(rows) : std::nullopt;
}

std::optional<SkillRows> SkillRows::Find(const BattleActionProto& action, bool hasFighter) {
  return Find(hasFighter ? action.skill_id : KeTableManager::Instance().GameConstant()->Btl_Turn_SklAct);
}

bool SkillRows::IsSupport() const { return skill->DmgType == kDmgTypeHeal || IsQuiet(); }

bool SkillRows::IsQuiet() const { return skill->DmgType == kDmgTypeBuff; }

std::optional<std::string> FindRecordFault(const BattleStartProto& record, int allySlots, int enemySlots) {
  if (Fault fault = FindSideFault(record.ally_list, allySlots)) return fault;
  if (Fault fault = FindSideFault(record.enemy_list, enemySlots)) return fault;
  if (record.battle_turns.empty()) return "no turns";
  for (const Ref<BattleTurnProto>& turn : record.battle_turns) {
    if (!turn || turn->battle_action_list.empty()) return "an empty turn";
    for (const Ref<BattleActionProto>& action : turn->battle_action_list) {
      if (Fault fault = FindActionFault(record, action)) return fault;
    }
  }
  return std::nullopt;
}

}  // namespace kest
