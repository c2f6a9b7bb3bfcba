/*
 * Joins the server's record of a character, or of one job of the main character, with the game
 * tables. Update takes a full record, UpdateByJob only what a job tells. Both settle CharId and
 * Job before SetName, which finds the name by these two.
 */
#include "data/characters/char_data.h"

#include "data/data_manager.h"
#include "data/record_lists.h"
#include "protocol/character_item/job.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

void TakeIfSent(List<int>& field, const List<int>& sent) {
  // A list that was sent but is empty does replace the old one; only a null list keeps it.
  if (!sent.IsNull()) field = sent;
}

}  // namespace

KeCharData::KeCharData() : Parameters(MakeRef<CharParamProto>()) {}

void KeCharData::Update(Ref<CharProto> data) {
  if (!data) return;

  const auto& characters = KeTableManager::Instance().Character();
  CharId = data->char_id;
  TableChar = characters[CharId];
  // With an unknown id the job, grade and name stay as they were, while the rest of the record is
  // still taken.
  if (IsKnownId(characters, CharId, "character")) {
    JobType = static_cast<kest::JobType>(TableChar->JobType);
    GradeType = TableChar->Grade;
    SetJob();
    SetName();
  }

  // An empty record stands in for a missing one, so readers need no null test.
  Parameters = data->char_param ? data->char_param : MakeRef<CharParamProto>();
  Equipments = WithoutNulls(data->char_equip);
  StatTree = WithoutNulls(data->stat_tree_list);
  TakeIfSent(ActiveNormalSkills, data->act_skill_set_normal);
  TakeIfSent(ActiveSpecialSkills, data->act_skill_set_boss);
  TakeIfSent(ActiveSiegeSkills, data->act_skill_set_player);
  TakeIfSent(PassiveSkills, data->pass_skill_set);
  if (!data->act_skill_list.IsNull()) ActiveSkillLevels = WithoutNulls(data->act_skill_list);
  PassiveSkillLevel = data->pass_skill_lv;
  AwakenLv = data->awaken_lv;
  StarLevel = data->star_lv;
  AwakenLvMax = data->awaken_lv_max;
  StarLevelMax = data->star_lv_max;
  StarExp = data->star_exp;
  SnsReward = data->sns_reward;
  AttrEnchantLv = data->attr_enchant_lv;
}

bool KeCharData::UpdateByJob(Ref<JobProto> data) {
  // The table lists the main character before the others of each job type.
  TableChar = KeTableManager::Instance().Character().Find(
      [&](const auto& row) { return row->JobType == static_cast<int>(data->job_type); });
  // TableChar is already null here; the other fields keep their values.
  if (!TableChar) return false;

  CharId = TableChar->Id;
  GradeType = TableChar->Grade;
  JobType = data->job_type;
  Job = data->job;
  SetName();
  return true;
}

void KeCharData::SetJob() {
  if (TableChar && TableChar->Type == CharType::CT_CHAR_MAIN) {
    const auto jobType = static_cast<kest::JobType>(TableChar->JobType);
    // The main character's job comes from the list of opened jobs. A job type not found there
    // falls through to the stat table, as sub-characters do.
    if (const auto opened = FindBy(KeDataManager::Instance().MainCharJobList, &JobProto::job_type, jobType)) {
      Job = opened->job;
      return;
    }
  }
  const auto stat = KeTableManager::Instance().CharStat().GetDataByCharId(CharId);
  // Without a row, Job keeps its value.
  if (stat) Job = stat->Job;
}

void KeCharData::SetName() {
  if (const auto show = KeDataManager::GetCharShow(CharId, Job)) Name.Set(GetString(show->Name));
}

// Only the set for normal battles is turned round.
void KeCharData::ReverseActiveSkillOrder() { std::ranges::reverse(ActiveNormalSkills); }

}  // namespace kest
