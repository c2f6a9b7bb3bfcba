// How the records read in the log.

#include "engine/text/format.h"
#include "protocol/core/battle.h"
#include "protocol/core/character.h"

namespace kest {
namespace {

// Opens a new line for each nested record. The depth does not grow: a record inside a nested one
// gets the same single tab.
constexpr std::string_view kIndent = " \n\t ";

template <class T>
std::string TextOf(const Ref<T>& record) {
  // A null record reads as empty text, so a list with gaps can still be logged.
  return record ? record->ToString() : "";
}

template <class T>
std::string Indented(const List<Ref<T>>& records, std::string_view suffix = {}) {
  std::string text;
  // The indent comes before the record and the suffix after it. A null entry still adds both,
  // which leaves a blank line in its place, while an empty list adds nothing.
  for (const Ref<T>& record : records) text.append(kIndent).append(TextOf(record)).append(suffix);
  return text;
}

}  // namespace

std::string BattleStartProto::ToString() const {
  // Allies, enemies and turns follow the summary in that order, with no heading between them.
  return Format("type:{0}, result:{1}, playTime:{2}, turn:{3}, metaID:{4}, setID:{5}", battle_type, battle_result,
                play_time, max_turn, meta_id, btl_set_id) +
         Indented(ally_list) + Indented(enemy_list) + Indented(battle_turns);
}

std::string BattleTurnProto::ToString() const {
  // The suffix ends each action with a line break of its own, on top of the one that the next
  // indent brings.
  return Format("BattleTurnProto turn:{0}", turn) + Indented(battle_action_list, " \n");
}

std::string BattleActionProto::ToString() const {
  return Format("BattleActionProto actor:{0}, skill:{1}, mana:{2}", actor_type, skill_id, mana) + Indented(atk_list);
}

std::string BattleAtkProto::ToString() const {
  // The caller has already indented this record, so the first target's indent is cut off: targets
  // A and B give "A \n\t B". The empty case is handled apart because substr throws when it starts
  // past the end of the text.
  return target_list.empty() ? "" : Indented(target_list).substr(kIndent.size());
}

std::string BattleTargetProto::ToString() const {
  // Only the first buff is logged, and 0 stands for an empty list.
  const int firstBuff = apply_buff_list.empty() ? 0 : apply_buff_list[0];
  return Format(
      "BattleTargetProto actor:{0}, atk:{1}, life_dmg:{2}, life_heal:{3}, mana_dmg:{4}, mana_heal:{5}, buff_id:{6}, "
      "dead:{7}, is_attk_atk:{8}",
      actor_type, atk_type, life_dmg, life_heal, mana_dmg, mana_heal, firstBuff, dead, is_attk_atk);
}

std::string EntryProto::ToString() const {
  return Format(
      "EntryProto actor:{0}, char:{1}, avatar:{2}, Lv:{3}, life:{4}, lifePlay:{5}, mana:{6}, point:{7}, job:{8}",
      actor_type, char_id, avatar_id, lv, life, life_play, mana, battle_point, job);
}

std::string ActiveSkillProto::ToString() const {
  return Format("Skill ID:{0}, Lv:{1}, exp:{2}", skill_id, skill_lv, skill_exp);
}

std::string CharParamProto::ToString() const {
  return Format("life:{0}, mama:{1}, str:{2}, dex:{3}, wis:{4}, vit:{5}", life, mana, str, dex, wis, vit);
}

}  // namespace kest
