/*
 * Keeps the account's characters, with their skills, stats, equipment and parties, in step with
 * the tables and the player's progress. New characters go through AddChar, and Refresh then opens
 * their skills and works out their stats, as it does later for saved ones. What is worn is
 * recorded on both the character and the piece, and Wear and TakeOff change the two together. The
 * party functions read the battle points that Refresh left in char_param, so they need characters
 * that have been refreshed.
 */
#include "server/server_rules/characters.h"

#include <algorithm>
#include <functional>

#include "engine/base/saturating.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/stats.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/skill_rows.h"

namespace kest::server {
namespace {

int MainCharId(const Reading& call, JobType type) {
  const auto row = call.tables.Character().Find([&](const auto& candidate) {
    return candidate->Type == CharType::CT_CHAR_MAIN && candidate->JobType == static_cast<int>(type);
  });
  return Need(row, KTResult::KTR_INVALID_JOB_TYPE)->Id;
}

// A requirement that its list leaves out is met.
bool Reaches(int value, const List<int>& required, int index) {
  // With {10, 20} required, a value of 15 reaches index 0, fails index 1 and passes index 2, which
  // the list lacks.
  return !required.HasIndex(index) || value >= required[index];
}

void OpenSkills(const Reading& call, CharProto& character) {
  const auto row = call.tables.Character()[character.char_id];
  const auto set = call.tables.SklSet()[row->SklActSet];
  // Without a set the saved skills stay as they are, the passive ones too.
  if (!set) return;
  const bool isMain = row->Type == CharType::CT_CHAR_MAIN;
  const int job = JobOf(call, character.char_id);
  const int slots = StatRow(call.tables, character.char_id, job)->SklActSlotQty;

  for (int i = 0; i < set->SklAct.Count(); ++i) {
    const int skill = set->SklAct[i];
    const bool isEarned = isMain
                              ? Reaches(call.user.lv, set->CharMainOpenLv, i) && Reaches(job, set->CharMainOpenJob, i)
                              : Reaches(character.awaken_lv, set->CharSubOpenAwakenLv, i);
    // A skill already in the list is skipped, so the sets below are touched only when it first
    // opens. Without this, a skill that the player took out of a set would come back at the next
    // refresh.
    if (skill == 0 || !isEarned || FindBy(character.act_skill_list, &ActiveSkillProto::skill_id, skill)) continue;
    character.act_skill_list.push_back(Share(ActiveSkillProto{.skill_id = skill, .skill_lv = 1}));
    if (!isMain) {
      if (!character.act_skill_set_normal.Contains(skill)) character.act_skill_set_normal.push_back(skill);
      continue;
    }
    for (auto* used :
         {&character.act_skill_set_normal, &character.act_skill_set_boss, &character.act_skill_set_player}) {
      // A full set keeps its choice: with 4 slots and 4 skills in it, the new skill is only added
      // to act_skill_list.
      if (used->Count() < slots && !used->Contains(skill)) used->push_back(skill);
    }
  }

  // Passive skills hold no choice or level of their own here, so they are built again from the
  // table, in its order.
  character.pass_skill_set.clear();
  for (int i = 0; i < set->SklPas.Count(); ++i) {
    if (isMain || Reaches(character.awaken_lv, set->CharSubSklPasOpenAwakenLv, i)) {
      character.pass_skill_set.push_back(set->SklPas[i]);
    }
  }
}

void Refresh(const Reading& call, CharProto& character) {
  // A saved character may have left the tables since.
  if (!call.tables.Character().Has(character.char_id)) return;
  OpenSkills(call, character);
  // Skills are opened first, so that the stats are worked out from the character with its new
  // skills.
  character.char_param = StatsOf(call, character).ToParam();
}

Ref<CharProto> AddChar(Call& call, List<Ref<CharProto>>& list, int charId) {
  // The id must be in the table; AddSubChar and OpenJob both make sure of it before they call.
  const int awakening = call.tables.Character()[charId]->BaseAwakenLv;
  const Ref<CharProto> added = list.emplace_back(
      Share(CharProto{.char_id = charId, .pass_skill_lv = 1, .awaken_lv = awakening, .awaken_lv_max = awakening}));
  Refresh(call, *added);
  return added;
}

}  // namespace

Ref<CharProto> MainChar(const Reading& call) { return NeedChar(call, MainCharId(call, call.user.main_job_type)); }

Ref<CharProto> FindChar(const Reading& call, int charId) {
  const auto main = FindBy(call.account.main_chars, &CharProto::char_id, charId);
  return main ? main : FindBy(call.account.sub_char_info, &CharProto::char_id, charId);
}

Ref<CharProto> NeedChar(const Reading& call, int charId) {
  return Need(FindChar(call, charId), KTResult::KTR_INVALID_CHAR_ID);
}

int JobOf(const Reading& call, int charId) {
  const auto row = call.tables.Character()[charId];
  if (!row || row->Type != CharType::CT_CHAR_MAIN) return 0;
  const auto job = FindBy(call.account.main_job_list, &JobProto::job_type, static_cast<JobType>(row->JobType));
  return job ? job->job : 0;
}

bool IsAtJob(const Reading& call, int charId) {
  return std::ranges::any_of(call.account.alba_list,
                             [&](const auto& job) { return job->is_run && job->char_id_list.Contains(charId); });
}

Ref<CharProto> AddSubChar(Call& call, int charId) {
  const auto row = Need(call.tables.Character()[charId], KTResult::BadCharMetaId);
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::KTR_INVALID_CHAR_TYPE);
  Require(!FindChar(call, charId), KTResult::KTR_ALREADY_EXIST_CHAR);
  return AddChar(call, call.account.sub_char_info, charId);
}

Ref<CharProto> OpenJob(Call& call, JobType type) {
  const int charId = MainCharId(call, type);
  Require(!FindChar(call, charId), KTResult::KTR_ALREADY_EXIST_CHAR);
  // The job goes in before the character: Refresh asks JobOf for it, and would get 0 and work out
  // skills and stats for no job.
  call.account.main_job_list.push_back(Share(JobProto{type, call.tables.JobType()[type]->Job.front()}));
  return AddChar(call, call.account.main_chars, charId);
}

void Wear(Call& call, const Ref<CharProto>& wearer, const Ref<EquipProto>& equip) {
  const auto type = call.tables.ItemEquipType()[call.tables.ItemEquip()[equip->equip_id]->Type];
  // A JobType of 0 fits everyone. This is checked before anything moves, so a refusal leaves both
  // characters as they were.
  Require(type->JobType == 0 || type->JobType == call.tables.Character()[wearer->char_id]->JobType,
          KTResult::KTR_ITEM_NOT_JOB);
  const auto slot = static_cast<EquipSlotType>(type->Slot);

  // Freeing the piece first also covers a wearer who already has it on: its slot is then empty,
  // and the piece is simply put back.
  TakeOff(call, equip);
  if (const auto worn = FindBy(wearer->char_equip, &CharEquipProto::slot, slot)) {
    TakeOff(call, NeedEquip(call, worn->equip_idx));
  }
  wearer->char_equip.push_back(Share(CharEquipProto{slot, equip->equip_idx}));
  equip->equip_char_id = wearer->char_id;
}

void TakeOff(Call& call, const Ref<EquipProto>& equip) {
  // Reads the old wearer and clears it in one step. A piece in the bag holds 0, which finds
  // nobody, so nothing else changes.
  if (const auto wearer = FindChar(call, std::exchange(equip->equip_char_id, 0))) {
    wearer->char_equip.Remove(FindBy(wearer->char_equip, &CharEquipProto::equip_idx, equip->equip_idx));
  }
}

namespace {

// These are planned for one war at a time, from fighters of their own.
bool IsPlannedForAWar(PartyType type) {
  return type == PartyType::PARTY_GUILD_WAR || type == PartyType::PARTY_LAND_WAR_DEFENSE ||
         type == PartyType::PARTY_LAND_WAR_ATTACK || type == PartyType::PARTY_DEFENSE_WAR;
}

// The strongest first; of equals, the higher id, in the order the client sorts them by, since an unsaved party is
// chosen on both sides and must come out the same.
List<Ref<CharProto>> StrongestFirst(List<Ref<CharProto>> heroes) {
  // Battle point 500 with id 12 comes before 500 with id 7, and both before 300 with id 20. The
  // list is a copy, so the account keeps its own order.
  std::ranges::sort(heroes, std::greater{},
                    [](const auto& hero) { return std::pair(hero->char_param->battle_point, hero->char_id); });
  return heroes;
}

}  // namespace

List<Ref<CharProto>> PartyOf(const Reading& call, PartyType type) {
  List<Ref<CharProto>> members;
  const auto party = FindBy(call.account.party_info, &PartyProto::party_type, type);
  // A party she never set is shown to her as herself and her strongest in the open slots: that is who fights.
  if (!party && !IsPlannedForAWar(type)) {
    members.push_back(MainChar(call));
    for (const auto& hero : StrongestFirst(call.account.sub_char_info)) {
      // The main character already takes one of the slots: with 3 open, two heroes follow her.
      if (members.Count() >= OpenPartySlots(call)) break;
      members.push_back(hero);
    }
    return members;
  }
  if (party) {
    for (const int id : party->char_id_list) {
      // JobOf is above 0 only for the main character, so a party saved while she had another job
      // gets her in the current one. Ids that are no longer owned drop out.
      if (const auto member = FindChar(call, id)) members.push_back(JobOf(call, id) ? MainChar(call) : member);
    }
  }
  // Reached with nobody for a party saved empty, one whose members are all gone, or a war party
  // not yet set; the result thus has at least one member.
  if (members.empty()) members.push_back(MainChar(call));
  return members;
}

void RequireLineUp(const Reading& call, const List<int>& charIds) {
  // Ids of 0 or less stand for empty slots: {5, 0, 7} counts as two members.
  const List<int> members = charIds.Where([](int id) { return id > 0; });
  Require(members.Count() <= OpenPartySlots(call), KTResult::BadCount);
  for (const int id : members) {
    Require(FindChar(call, id) && std::ranges::count(members, id) == 1, KTResult::KTR_INVALID_CHAR_ID);
  }
}

void SetParty(Call& call, PartyType type, const List<int>& charIds) {
  Require(type != PartyType::PARTY_NONE && DescribeEnum(type).Has(static_cast<int>(type)), KTResult::BadType);
  RequireLineUp(call, charIds);
  // Saved as sent, empty slots included, so the members keep their places.
  FindOrAdd(call.account.party_info, &PartyProto::party_type, type)->char_id_list = charIds;
}

int OpenPartySlots(const Reading& call) {
  // With required levels 5, 10 and 20, level 12 gives 1 + 2 = 3 slots.
  return 1 + call.tables.GetPartySlotReqLv().Where([&](int level) { return level <= call.user.lv; }).Count();
}

List<Ref<PartyProto>> FillOpenedSlots(Call& call, int slotsBefore) {
  const int slots = OpenPartySlots(call);
  if (slots <= slotsBefore) return {};
  const List<Ref<CharProto>> heroes = StrongestFirst(call.account.sub_char_info);
  List<Ref<PartyProto>> filled;
  for (const auto& party : call.account.party_info) {
    if (!party || IsPlannedForAWar(party->party_type)) continue;
    List<int>& members = party->char_id_list;
    // Empty places would otherwise count as members and leave too little room below.
    std::erase_if(members, [](int id) { return id <= 0; });
    // Only the new slots: one she left empty before stays so.
    const int room = std::min(slots - slotsBefore, slots - members.Count());
    const int before = members.Count();
    for (const auto& hero : heroes) {
      if (members.Count() - before >= room) break;
      if (!members.Contains(hero->char_id) && !IsAtJob(call, hero->char_id)) members.push_back(hero->char_id);
    }
    if (members.Count() > before) filled.push_back(party);
  }
  return filled;
}

std::int64_t BattlePoint(const List<Ref<CharProto>>& party) {
  std::int64_t total = 0;
  for (const auto& member : party) total += member->char_param->battle_point;
  return total;
}

std::int64_t PartyBattlePoint(const Reading& call, PartyType type) {
  std::int64_t total = MainChar(call)->char_param->battle_point;
  const auto party = FindBy(call.account.party_info, &PartyProto::party_type, type);
  if (!party) return total;
  for (const auto& member : call.account.sub_char_info) {
    // Going through the sub-characters rather than the party's ids leaves the main character
    // counted once and ids that are not owned at nothing.
    if (party->char_id_list.Contains(member->char_id)) total = SaturatingAdd(total, member->char_param->battle_point);
  }
  return total;
}

int EducationTotal(const EduProto& edu) {
  return edu.affection + edu.charm + edu.harmony + edu.emotion + edu.writing + edu.grace;
}

Ref<CharParamProto> PreviewParams(const Reading& call, CharProto character) {
  // Works on the caller's copy. Level and job still come from the account, so only changes to the
  // character itself show in the result.
  Refresh(call, character);
  return character.char_param;
}

void RefreshCharacters(Call& call) {
  for (const auto& character : call.account.main_chars) Refresh(call, *character);
  for (const auto& character : call.account.sub_char_info) Refresh(call, *character);
}

}  // namespace kest::server
