/*
 * Arranges the skills that characters use and spends scrolls to level them. Both upgrade requests
 * go through FeedSkill, each with its own level table and its own test for leaving a level.
 * Upgrades of the main character also add their scrolls to main_spent in CharSkillsState, and the
 * reset pays back from that record and then empties it.
 */
#include <algorithm>

#include "protocol/character_item/main_char.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "protocol/core/item.h"
#include "server/handler.h"
#include "server/handlers/char_skills_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/stats.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"

namespace kest::server {

namespace {

// Sorts its own copies, so the callers' lists keep their order. Repeats count: 1, 1, 2 is not the
// same as 1, 2, 2.
bool IsSameSkills(List<int> a, List<int> b) {
  std::ranges::sort(a);
  std::ranges::sort(b);
  return a == b;
}

}  // namespace

// A sub-character's normal set may only be put in another order: what she uses stays the same.
KEST_HANDLE(CharSubActSkillOrderReq) {
  const auto row = Need(call.tables.Character()[req.char_id], KTResult::BadCharMetaId);
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::BadCharMetaId);
  const auto character = NeedChar(call, req.char_id);
  Require(IsSameSkills(req.skill_list, character->act_skill_set_normal), KTResult::BadParameter);
  character->act_skill_set_normal = req.skill_list;
  res.char_id = req.char_id;
  res.skill_list = character->act_skill_set_normal;
}

namespace {

constexpr int kFirstLevel = 1;

int SlotsOf(const Reading& call, const CharProto& main) {
  const auto stat = StatRow(call.tables, main.char_id, JobOf(call, main.char_id));
  // Without a stat row there are no slots, and RequireSkillSet then lets only an empty set
  // through.
  return stat ? stat->SklActSlotQty : 0;
}

// Skills she has opened, each once, no more than her slots.
void RequireSkillSet(const Reading& call, const CharProto& main, const List<int>& skills) {
  Require(skills.Count() <= SlotsOf(call, main), KTResult::BadParameter);
  for (int i = 0; i < skills.Count(); ++i) {
    Require(FindBy(main.act_skill_list, &ActiveSkillProto::skill_id, skills[i]) != nullptr, KTResult::BadParameter);
    // IndexOf gives the first place of a skill, so a repeat fails at its second: in 7, 9, 7 the
    // last entry is found at 0 and not at 2.
    Require(skills.IndexOf(skills[i]) == i, KTResult::BadParameter);
  }
}

bool HasGrownSkills(const CharProto& main) {
  return std::ranges::any_of(main.act_skill_list, [](const auto& skill) {
    // Exp short of a level counts as growth too, since scrolls were spent on it.
    return skill && (skill->skill_lv > kFirstLevel || skill->skill_exp > 0);
  });
}

// Counts the scrolls used rather than the levels or exp they made, so those whose exp was dropped
// at the top level come back as well.
List<Ref<RwdItemProto>> Refund(const CharSkillsState& state) {
  List<Ref<RwdItemProto>> items;
  for (const auto& spent : state.main_spent) {
    if (spent && spent->count > 0) {
      items.push_back(
          Share(RwdItemProto{.rwd_type = RwdType::Material, .meta_id = spent->mat_id, .count = spent->count}));
    }
  }
  return items;
}

}  // namespace

KEST_HANDLE(CharMainActSkillSetUpdateReq) {
  const auto main = MainChar(call);
  RequireSkillSet(call, *main, req.act_skill_set);
  if (req.is_all_type) {
    main->act_skill_set_normal = main->act_skill_set_boss = main->act_skill_set_player = req.act_skill_set;
  } else {
    switch (req.skill_set_type) {
      case ActiveSkillSetType::Normal: main->act_skill_set_normal = req.act_skill_set; break;
      case ActiveSkillSetType::Boss: main->act_skill_set_boss = req.act_skill_set; break;
      case ActiveSkillSetType::Player: main->act_skill_set_player = req.act_skill_set; break;
      // A type without a set of its own is refused, and nothing has been written by then.
      default: Refuse(KTResult::BadParameter);
    }
  }
  res.is_all_type = req.is_all_type;
  res.skill_set_type = req.skill_set_type;
  res.act_skill_set = req.act_skill_set;
}

KEST_HANDLE(CharMainSkillResetPreviewReq) {
  res.can_reset = HasGrownSkills(*MainChar(call));
  res.item_list = res.can_reset ? Refund(call.State<CharSkillsState>()) : List<Ref<RwdItemProto>>{};
}

// Every skill goes back to its first level, for diamonds, and the scrolls it took come back.
KEST_HANDLE(CharMainSkillResetReq) {
  const auto main = MainChar(call);
  Require(HasGrownSkills(*main), KTResult::BadParameter);
  Charge(call, CostType::DiaFreeFirst, call.constants.SkillResetCostDia);
  auto& state = call.State<CharSkillsState>();
  for (const auto& item : Refund(state)) Grant(call, item->rwd_type, item->meta_id, item->count);
  // Emptied together with the skills; otherwise the next reset would grant the same scrolls again.
  state.main_spent.clear();
  for (const auto& skill : main->act_skill_list) {
    skill->skill_lv = kFirstLevel;
    skill->skill_exp = 0;
  }
  res.char_info = main;
  res.change_list = call.TakeChanges();
}

namespace {

// Jobs are numbered in grades of this many: 1 to 3 are the first grade, 4 to 6 the second.
constexpr int kJobsInLine = 3;

int ScrollValue(const Reading& call, int matId) {
  const auto row = Need(call.tables.ItemMat()[matId], KTResult::BadParameter);
  // An item of another type, or a scroll without a parameter, is worth 0, which FeedSkill refuses.
  return row->Type == ItemMatType::SKILL_SCROLL && !row->Param.empty() ? row->Param[0] : 0;
}

template <class Row>
bool Offers(const Row& level, int matId) {
  // UseItem and UseItemOK run side by side: the item must be listed and the flag at the same place
  // set.
  const int slot = level.UseItem.IndexOf(matId);
  return slot >= 0 && level.UseItemOK.HasIndex(slot) && level.UseItemOK[slot];
}

// Spends the scrolls and levels the skill for as long as the exp and the next requirement allow.
template <class Table, class CanLeave>
std::int64_t FeedSkill(Call& call, const Table& table, ActiveSkillProto& skill, int matId, int count,
                       CanLeave canLeave) {
  Require(count > 0, KTResult::BadCount);
  const int maxLevel = table.GetMaxLevel();
  Require(skill.skill_lv < maxLevel, KTResult::BadLevel);
  const auto level = Need(table.GetDataByLevel(skill.skill_lv), KTResult::BadMetaData);
  // Only the level that the skill starts from has to offer this scroll. The levels gained in the
  // loop ask for canLeave alone.
  Require(Offers(*level, matId) && canLeave(*level), KTResult::BadParameter);
  const int value = ScrollValue(call, matId);
  Require(value > 0, KTResult::BadParameter);
  // The whole count is spent, including scrolls whose exp finds no room further down.
  Spend(call, RwdType::Material, matId, count);
  // Widened before the product, so a large count does not overflow an int.
  std::int64_t exp = skill.skill_exp + static_cast<std::int64_t>(value) * count;
  // With 80 exp in the bar, 5 scrolls worth 50 and levels that cost 100, 150 and 200, the 330 exp
  // pay for two levels and leave 80.
  while (skill.skill_lv < maxLevel) {
    const auto row = table.GetDataByLevel(skill.skill_lv);
    if (!row || row->ReqExp <= 0 || exp < row->ReqExp || !canLeave(*row)) break;
    exp -= row->ReqExp;
    ++skill.skill_lv;
  }
  // Read again for the level the skill ended on. If canLeave stops it there with 330 exp and a
  // cost of 100, the bar keeps 100.
  const auto row = table.GetDataByLevel(skill.skill_lv);
  // A full bar waits for the next requirement; at the top nothing is kept.
  skill.skill_exp = skill.skill_lv >= maxLevel || !row ? 0 : static_cast<int>(std::min<std::int64_t>(exp, row->ReqExp));
  return count;
}

void CountSkillLevels(Call& call, int levels) {
  if (levels > 0) call.Raise(Progress{AchieveMissionType::AMT_SKILL_ENCHANT, levels});
}

Ref<ActiveSkillProto> NeedSkill(const CharProto& character, int skillId) {
  return Need(FindBy(character.act_skill_list, &ActiveSkillProto::skill_id, skillId), KTResult::BadParameter);
}

}  // namespace

KEST_HANDLE(CharSubActSkillUpgradeReq) {
  const auto row = Need(call.tables.Character()[req.char_id], KTResult::BadCharMetaId);
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::BadCharMetaId);
  const auto character = NeedChar(call, req.char_id);
  const auto skill = NeedSkill(*character, req.skill_id);
  const int awaken = character->awaken_lv;
  // Kept because FeedSkill raises the level in place, and the progress is the difference.
  const int before = skill->skill_lv;
  FeedSkill(call, call.tables.SklCharSubLv(), *skill, req.item_mat_id, req.cnt,
            [awaken](const auto& level) { return awaken >= level.ReqAwakenLv; });
  CountSkillLevels(call, skill->skill_lv - before);
  res.char_info = character;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(CharMainActSkillUpgradeReq) {
  const auto main = MainChar(call);
  const auto skill = NeedSkill(*main, req.skill_id);
  const int job = JobOf(call, main->char_id);
  // Brings the job back to its place in the first grade: job 5 gives (5 - 1) % 3 + 1 = 2. A
  // required grade of 2 then asks for 2 + 3 * 1 = 5, which she meets, and grade 3 asks for 8,
  // which she does not.
  const int baseJob = job >= 1 ? (job - 1) % kJobsInLine + 1 : job;
  const int userLv = call.user.lv;
  const int masterLv = main->pass_skill_lv;
  const int before = skill->skill_lv;
  FeedSkill(call, call.tables.SklCharMainLv(), *skill, req.item_mat_id, req.cnt, [=](const auto& level) {
    const int requiredJob = level.ReqJobGrade > 0 ? baseJob + kJobsInLine * (level.ReqJobGrade - 1) : 0;
    return userLv >= level.ReqLv && masterLv >= level.ReqMasterLv && job >= requiredJob;
  });
  CountSkillLevels(call, skill->skill_lv - before);
  // Written after FeedSkill, so a refused upgrade adds nothing to the refund. The full count is
  // right here because FeedSkill spends all of it.
  auto& spent = call.State<CharSkillsState>().main_spent;
  auto entry = FindBy(spent, &SpentScroll::mat_id, req.item_mat_id);
  if (!entry) entry = spent.emplace_back(Share(SpentScroll{.mat_id = req.item_mat_id}));
  entry->count += req.cnt;
  res.char_info = main;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
