/*
 * Supplies the sub-character's side of the upgrade window: the levels, exp steps and awakening
 * requirements come from the SklCharSubLv table, and the request goes out as
 * CharSubActSkillUpgradeReq. The base class drives it, asking for the step, the cells and the
 * requirement row when it draws a level, and for SendUpgrade when an upgrade button is tapped.
 * SetCharacter has to come before the window is set up, since both the requirement check and the
 * request read character.
 */
#include "character/skills/char_sub_skl_upgrade.h"

#include "assets/asset_manager.h"
#include "character/skills/char_sub_skl.h"
#include "character/skills/char_sub_skl_info.h"
#include "core/sound/sound_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr int kTextReqAwaken = 2000447;
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharSub_Skl";
constexpr char kExpSound[] = "Sound/UI/Skill_Exp";

}  // namespace

KEST_REGISTER(KeUICharSubSklUpgrade, KeUISklUpgradeBase) { KEST_FIELDS(m_goReqAwakenLv); }

void KeUICharSubSklUpgrade::OnStart() {
  KeUISklUpgradeBase::OnStart();
  Options = Options | EUIWindowOption::ExclusiveInLayer;
}

int KeUICharSubSklUpgrade::MaxLevel() const { return Tables().SklCharSubLv().GetMaxLevel(); }

SkillLevelStep KeUICharSubSklUpgrade::StepAt(int level) const {
  const auto row = Tables().SklCharSubLv().GetDataByLevel(level);
  return row ? StepOf(*row) : SkillLevelStep{};
}

void KeUICharSubSklUpgrade::MakeCell(Handle<Node> root, Ref<KeTableSklActData> skill, int level, bool isNext) {
  const auto cell = KeAssetManager::Instance().GetAsset<KeUISCharSubSklInfo>(EAssetType::UI, kSkillCell, root);
  if (!cell) return;
  // A row holds what it takes to leave its level, so the cell for level 5 shows the awakening
  // asked by row 4, the same row ShowRequirements reads while the skill stands at 4.
  const auto row = Tables().SklCharSubLv().GetDataByLevel(level - 1);
  cell->Init(skill, level, isNext && row ? row->ReqAwakenLv : 0, false, true);
}

bool KeUICharSubSklUpgrade::ShowRequirements(int level, bool isTop) {
  const auto row = Tables().SklCharSubLv().GetDataByLevel(level);
  const int required = isTop || !row ? 0 : row->ReqAwakenLv;
  // Without a character the awakening counts as 0, which fails a requirement of 1 or more.
  const int current = character ? character->AwakenLv : 0;
  const bool isMet = current >= required;
  SetRequirementRow(m_goReqAwakenLv, required, GetString(kTextReqAwaken, required), isMet, std::to_string(current));
  return isMet;
}

Task<SkillUpgradeOutcome> KeUICharSubSklUpgrade::SendUpgrade(int skillId, int matId, int count, int oldLevel) {
  if (!character) co_return SkillUpgradeOutcome{};
  const int charId = character->CharId;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharSubActSkillUpgradeReq{.char_id = charId, .skill_id = skillId, .item_mat_id = matId, .cnt = count});
  if (result != KTResult::KTR_SUCCESS) co_return SkillUpgradeOutcome{};
  // The answer is applied before the lookup below, so the record found there carries the new level
  // and exp.
  KeUserDataChangeset::New(res->change_list)->Apply();
  Data().UpdateChar(res->char_info);
  const auto owner = Data().GetCharById(res->char_info ? res->char_info->char_id : charId);
  const auto record =
      owner ? owner->ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; })
            : nullptr;
  if (record && record->skill_lv > oldLevel) {
    const auto show = Data().GetSubCharShow(charId);
    if (show && Tables().GameConstant()) {
      KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + Tables().GameConstant()->CharSubSkillUpgradeVoice);
    }
  } else {
    KeSoundManager::PlayUI(kExpSound);
  }
  // The record goes back even if the window has closed meanwhile, because the base still has to
  // tell the opener about a rise.
  co_return SkillUpgradeOutcome{record, context.IsValid()};
}

}  // namespace kest
