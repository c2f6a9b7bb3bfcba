/*
 * Turns characters into fighters, each a battle entry with its stats, and gathers them by slot
 * into sides. PartySide and CharacterSide go through AddMember, which takes stats and skills from
 * the character's own record; LineUp goes through MakeFighter, which works them out from the
 * tables. Both ways begin in WithStats, at full life. Entries then copies a side's entries, so
 * changes to a fighter must be made before it is called.
 */
#include "server/battle/fighters.h"

#include "server/server_rules/characters.h"
#include "server/server_rules/stats.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_rows.h"
#include "tables/catalogue/skill_rows.h"

namespace kest::server {
namespace {

Fighter WithStats(int charId, int level, int job, const Ref<CharParamProto>& stats) {
  return {Share(EntryProto{.char_id = charId,
                           .lv = level,
                           .life = stats->life,
                           .life_play = stats->life,
                           .mana = stats->mana,
                           .battle_point = stats->battle_point,
                           .job = job}),
          stats};
}

const List<int>& MainCharSkills(const CharProto& character, BattleType type) {
  switch (type) {
    case BattleType::NORMAL_BATTLE: return character.act_skill_set_normal;
    case BattleType::PVP_BATTLE:
    case BattleType::GUILD_WAR_BATTLE:
    case BattleType::LAND_WAR_BATTLE: return character.act_skill_set_player;
    default: return character.act_skill_set_boss;
  }
}

// Only the main character has a job, a look and a name of her own.
struct MainLooks {
  int job = 0;
  int avatarId = 0;
  std::string_view name;
};

// A job other than 0 marks the main character. Everyone else gets no name or avatar and uses the
// normal skill set, whatever the kind of battle.
void AddMember(Side& side, const CharProto& member, int level, const MainLooks& main, BattleType type) {
  const int job = main.job;
  EntryProto& entry = *side.emplace_back(WithStats(member.char_id, level, job, member.char_param)).entry;
  entry.avatar_id = job ? main.avatarId : 0;
  if (job) entry.name = main.name;
  entry.pass_skill_set = member.pass_skill_set;
  entry.pass_skill_lv = member.pass_skill_lv;
  for (const int id : job ? MainCharSkills(member, type) : member.act_skill_set_normal) {
    // Ids that the character's skill list does not hold are passed over, so the entry may end up
    // with fewer skills than the set names.
    if (const auto skill = FindBy(member.act_skill_list, &ActiveSkillProto::skill_id, id)) {
      entry.act_skill_list.push_back(skill);
    }
  }
}

}  // namespace

Side PartySide(const Reading& call, const List<Ref<CharProto>>& party, BattleType type) {
  Side side;
  for (const auto& member : party) {
    const int job = JobOf(call, member->char_id);
    const std::string_view name = job ? std::string_view(call.user.char_name) : std::string_view();
    AddMember(side, *member, call.user.lv, {job, call.user.avatar_id, name}, type);
  }
  return side;
}

Side CharacterSide(const KeTableSet& tables, const List<Ref<CharProto>>& party, int level, int job, int avatarId,
                   std::string_view name, BattleType type) {
  Side side;
  for (const auto& member : party) {
    const auto row = tables.Character()[member->char_id];
    // An id without a row counts as anyone else, not as an error.
    const bool isMain = row && row->Type == CharType::CT_CHAR_MAIN;
    AddMember(side, *member, level, isMain ? MainLooks{job, avatarId, name} : MainLooks{}, type);
  }
  return side;
}

Side LineUp(const KeTableSet& tables, int btlSetId) {
  const auto row = Need(tables.BtlSet()[btlSetId], KTResult::BadMetaData);
  Side side;
  for (int i = 0; i < row->Char.Count(); ++i) {
    side.push_back(MakeFighter(tables, row->Char[i], row->Lv[i], row->SkillLv[i]));
  }
  return side;
}

Fighter MakeFighter(const KeTableSet& tables, int charId, int level, int skillLevel, int job) {
  const auto row = StatRow(tables, charId, job);
  // The entry's job comes from the stat row that was found, not from the argument, which may be 0.
  Fighter fighter = WithStats(charId, level, row->Job, BaseStats(tables, charId, level, job).ToParam());
  auto& skills = fighter.entry->act_skill_list;
  for (const int id : tables.SklSet()[tables.Character()[charId]->SklActSet]->SklAct) {
    // Zeros are empty places and take no slot: with two slots, a set of 11, 0, 12, 13 gives 11 and
    // 12.
    if (id != 0 && skills.Count() < row->SklActSlotQty) skills.push_back(Share(ActiveSkillProto{id, skillLevel}));
  }
  return fighter;
}

List<Ref<EntryProto>> Entries(const Side& side, Team team) {
  int slot = static_cast<int>(team == Team::Ally ? KTActorType::Ally1 : KTActorType::Enemy1);
  List<Ref<EntryProto>> entries;
  for (const Fighter& fighter : side) {
    // Slots count up from the team's first, so index 2 is Ally1 + 2. The side's own entries keep
    // their actor_type.
    entries.emplace_back(Share(EntryProto(*fighter.entry)))->actor_type = static_cast<KTActorType>(slot++);
  }
  return entries;
}

}  // namespace kest::server
