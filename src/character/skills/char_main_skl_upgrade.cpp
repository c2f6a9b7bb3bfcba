/*
 * Supplies the main character's side of the skill upgrade window: the level table, the cell, the
 * requirement rows and the server call. ShowRequirements both draws the rows and decides whether
 * the upgrade is allowed. SendUpgrade brings the shared data up to date first and then looks up
 * the skill again, so the outcome it returns carries the new level.
 */
#include "character/skills/char_main_skl_upgrade.h"

#include "assets/asset_manager.h"
#include "character/skills/char_main_skl.h"
#include "character/skills/char_main_skl_info.h"
#include "core/sound/sound_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextUpgradeReqLevel = 2000404;
constexpr int kTextReqMaster = 2000405;
constexpr int kTextReqJob = 2001907;
constexpr int kJobsInLine = 3;
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharMain_Skl";
constexpr char kExpSound[] = "Sound/UI/Skill_Exp";

// A job without a row, such as a required job that does not exist, gives an empty name.
std::string JobName(int job) {
  const auto row = Tables().Job()[job];
  return row ? GetString(row->Name) : std::string();
}

}  // namespace

KEST_REGISTER(KeUICharMainSklUpgrade, KeUISklUpgradeBase) {
  KEST_FIELDS(m_goReqMainCharLv, m_goReqMasterSklLv, m_goReqJob);
}

// Job numbers run in steps of three along a line, so 1, 4 and 7 share base 1. For job 5, (5 - 1) %
// 3 + 1 gives 2. Zero and below come back unchanged.
int KeUICharMainSklUpgrade::GetBaseJob(int job) { return job >= 1 ? (job - 1) % kJobsInLine + 1 : job; }

int KeUICharMainSklUpgrade::MaxLevel() const { return Tables().SklCharMainLv().GetMaxLevel(); }

// A level without a row yields a default step and not an error.
SkillLevelStep KeUICharMainSklUpgrade::StepAt(int level) const {
  const auto row = Tables().SklCharMainLv().GetDataByLevel(level);
  return row ? StepOf(*row) : SkillLevelStep{};
}

// The unnamed flag has no effect here: the cell is drawn unlocked at the level given, with no
// button.
void KeUICharMainSklUpgrade::MakeCell(Handle<Node> root, Ref<KeTableSklActData> skill, int level, bool) {
  const auto cell = KeAssetManager::Instance().GetAsset<KeUISCharMainSklInfo>(EAssetType::UI, kSkillCell, root);
  if (cell) cell->Init(skill, level, 0, false);
}

bool KeUICharMainSklUpgrade::ShowRequirements(int level, bool isTop) {
  // At the top level, or without a row, each requirement below falls to 0.
  const auto row = isTop ? nullptr : Tables().SklCharMainLv().GetDataByLevel(level);
  const auto main = Data().MainChar;
  const int userLv = Data().User->Lv.Value();
  const int masterLv = main ? main->PassiveSkillLevel : 0;
  const int job = main ? main->Job : 0;
  const int reqLv = row ? row->ReqLv : 0;
  const int reqMaster = row ? row->ReqMasterLv : 0;
  const int reqGrade = row ? row->ReqJobGrade : 0;
  // Turns a grade into a concrete job on the character's own line. For job 5 the base is 2, so
  // grade 2 asks for 2 + 3 * 1 = 5 and grade 3 for 8.
  const int reqJob = reqGrade > 0 ? GetBaseJob(job) + kJobsInLine * (reqGrade - 1) : 0;
  const bool isLvMet = userLv >= reqLv;
  const bool isMasterMet = masterLv >= reqMaster;
  // Comparing numbers is enough within one line, where a higher grade has a higher number: job 8
  // meets a required 5, job 2 does not.
  const bool isJobMet = job >= reqJob;
  SetRequirementRow(m_goReqMainCharLv, reqLv, GetString(kTextUpgradeReqLevel, reqLv), isLvMet, std::to_string(reqLv));
  SetRequirementRow(m_goReqMasterSklLv, reqMaster, GetString(kTextReqMaster, reqMaster), isMasterMet,
                    std::to_string(masterLv));
  SetRequirementRow(m_goReqJob, reqGrade, GetString(kTextReqJob, JobName(reqJob)), isJobMet, JobName(job));
  // Decided only after all rows are set, so one unmet requirement does not hide the others.
  return isLvMet && isMasterMet && isJobMet;
}

Task<SkillUpgradeOutcome> KeUICharMainSklUpgrade::SendUpgrade(int skillId, int matId, int count, int oldLevel) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharMainActSkillUpgradeReq{.skill_id = skillId, .item_mat_id = matId, .cnt = count});
  if (result != KTResult::KTR_SUCCESS) co_return SkillUpgradeOutcome{};
  // Applied whether or not the context is still valid, since the server has already made the
  // change. Both updates must come before the lookup below, which would otherwise find the old
  // level.
  KeUserDataChangeset::New(res->change_list)->Apply();
  Data().UpdateChar(res->char_info);
  const auto main = Data().MainChar;
  const auto record =
      main ? main->ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; })
           : nullptr;
  // An upgrade can succeed without reaching a new level, so the level is compared with the one
  // before the request. A gain plays the character's voice line; otherwise the experience sound is
  // played.
  if (record && record->skill_lv > oldLevel) {
    const auto stat = KeDataManager::GetCharStat(main->CharId, main->Job);
    const auto show = stat ? Tables().CharShow()[stat->Show] : nullptr;
    if (show && Tables().GameConstant()) {
      KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + Tables().GameConstant()->CharMainSkillUpgradeVoice);
    }
  } else {
    KeSoundManager::PlayUI(kExpSound);
  }
  // The record may be null. The validity flag goes along so that the caller can tell whether the
  // context outlived the wait.
  co_return SkillUpgradeOutcome{record, context.IsValid()};
}

}  // namespace kest
