/*
 * Draws a character's list icon, either from the character data of the player or from bare ids.
 * Both ways meet in Show, which finds the table row, hides the marks and sets portrait, attribute
 * and job; the callers add the border that fits their source. Marks are therefore set after a
 * fill, or the fill hides them again. The part-time job checks rely on the character data kept by
 * the fill, and answer no without it.
 */
#include "items/icons/icon_sub_char.h"

#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/screen_rules.h"

namespace kest {

KEST_REGISTER(KeUISIconSubChar, KeUIIcon) {
  KEST_FIELDS(m_imgIcon, m_imgBgIcon, m_imgBorder, m_imgAttr, m_imgAttrBorder, m_imgJobType);
  KEST_OPTIONAL_FIELDS(m_txBattlePoint, m_txName, m_goDead, m_goUICharacterActive, m_goIsLock, m_goEmpty, m_goIsGet,
                       m_goNew, m_goNewTag, m_goAlba, m_goAlbaGreatSuccess, m_goDisableAlba, m_txDisableAlba);
}

// Drops the last character and restores what a fill does not touch: the empty sign, the selection
// and the visibility of the job and attribute pictures.
void KeUISIconSubChar::GetAsset(EAssetType type) {
  KeUIIcon::GetAsset(type);
  m_SubChar = nullptr;
  SetActiveIfAny(m_goEmpty, false);
  UICharSelectActive(false);
  SetActiveJotIcon(true);
  SetActiveAttributeIcon(true);
  SetBackground(1);
}

void KeUISIconSubChar::SetIconSubChar(Ref<KeCharData> charInfo) { SetIconSubChar(charInfo, charInfo->AwakenLv); }

// The level is a parameter of its own, so a caller can show the character at a level other than
// her current one. The avatar is that of the player.
void KeUISIconSubChar::SetIconSubChar(Ref<KeCharData> charInfo, int awakenLv) {
  m_SubChar = charInfo;
  Show(charInfo->CharId, charInfo->Job, KeDataManager::Instance().User->AvatarId.Value(), awakenLv);
  SetBorder(awakenLv);
  SetBackground(awakenLv);
}

void KeUISIconSubChar::SetIconSubChar(int iCharID, int iAvatarId, int iJob) {
  Show(iCharID, iJob, iAvatarId, 1);
  // Bare ids bring no awakening level, so the border takes the base level of the table row. An
  // unknown id has no row and leaves the border alone.
  if (m_TableChar) SetBorder(m_TableChar->BaseAwakenLv);
}

void KeUISIconSubChar::Show(int charId, int job, int avatarId, int attrBorderLevel) {
  m_iCharId = charId;
  m_TableChar = KeTableManager::Instance().Character()[charId];
  // Runs before the row is tested, so the marks of the earlier character go even when the new id
  // is unknown.
  DeactiveOptionIcon();
  if (!m_TableChar) return;
  SetIcon(charId, job, avatarId);
  SetAttributeIcon(m_TableChar->Attr, attrBorderLevel);
  SetJobIcon(m_TableChar->JobType);
}

void KeUISIconSubChar::SetIcon(int charId, int job, int avatarId) {
  // Only a main character's looks depend on job and avatar; for others the id is enough.
  const auto show = KeUtils::IsMainChar(charId) ? KeDataManager::GetCharShow(charId, job, avatarId)
                                                : KeDataManager::GetSubCharShow(charId);
  if (show) KeUIUtils::SetTableIconImage(show->Icon, m_imgIcon);
}

void KeUISIconSubChar::SetBorder(int level) { KeUIUtils::SetCharBorderIcon(level, m_imgBorder); }

void KeUISIconSubChar::SetAttributeIcon(int attr, int awakenLv) {
  KeUIUtils::SetAttrTypeIconEx(attr, m_imgAttr);
  // Levels below 1 use the border of level 1, so 0 and 1 look the same.
  KeUIUtils::SetAttrTypeBorderIconEx(std::max(awakenLv, 1), m_imgAttrBorder);
}

void KeUISIconSubChar::SetJobIcon(int job) { KeUIUtils::SetJobTypeIconEx(static_cast<JobType>(job), m_imgJobType); }

void KeUISIconSubChar::SetBackground(int awakenLv) {
  // The highest level has a picture, which a tint alone would leave there.
  m_imgBgIcon->SetSprite(nullptr);
  KeUIUtils::SetIconCharSubBg(std::max(awakenLv, 1), m_imgBgIcon);
}

void KeUISIconSubChar::SetItemName(int iName) {
  ItemName(iName, m_txName);
  SetActiveIfAny(m_txName, true);
}

// Leaves out the empty sign and the selection, which thus outlast a refill.
void KeUISIconSubChar::DeactiveOptionIcon() {
  for (const Handle<Node> mark :
       {m_goDead, m_goIsLock, m_goIsGet, m_goNew, m_goNewTag, m_goAlba, m_goAlbaGreatSuccess, m_goDisableAlba}) {
    SetActiveIfAny(mark, false);
  }
  SetActiveIfAny(m_txBattlePoint, false);
  SetActiveIfAny(m_txName, false);
}

void KeUISIconSubChar::SetActiveJotIcon(bool active) { m_imgJobType->SetActive(active); }

void KeUISIconSubChar::SetActiveAttributeIcon(bool active) {
  m_imgAttr->SetActive(active);
  m_imgAttrBorder->SetActive(active);
}

void KeUISIconSubChar::SetLockIconActive(bool active) {
  SetActiveIfAny(m_goIsLock, active);
  SetBorder(0);
}

void KeUISIconSubChar::SetEmptyActive(bool active) {
  SetActiveIfAny(m_goEmpty, active);
  SetBorder(0);
}

void KeUISIconSubChar::SetNewMark(Ref<KeCharData> charInfo) {
  SetActiveIfAny(m_goNew, charInfo && KeUIUtils::IsNewEquipCharIcon(charInfo));
}

bool KeUISIconSubChar::IsAtWork() const {
  return m_SubChar && KeDataManager::Instance().AlbaData->IsAlbaByCharId(m_SubChar->CharId);
}

bool KeUISIconSubChar::IsDisableAlba() {
  if (!IsAtWork()) return false;
  SetActiveIfAny(m_goAlba, true);
  return true;
}

// A kind of 0 in the job row accepts anyone. With AttrKind 0 and JobKind 2, the attribute is free
// but JobType must be 2, and the stat condition must hold as well. The null tests stand first
// because the later conditions read both objects; without a character the mark is hidden.
void KeUISIconSubChar::SetAlbaGreatSuccess(Ref<KeTableAlbaData> job) {
  const bool suits =
      m_SubChar && m_TableChar &&
      KeDataRules::CheckAlbaStatus(job->StatKind, static_cast<float>(job->StatVal), m_SubChar->Parameters) &&
      (job->AttrKind == 0 || job->AttrKind == m_TableChar->Attr) &&
      (job->JobKind == 0 || job->JobKind == m_TableChar->JobType);
  SetActiveIfAny(m_goAlbaGreatSuccess, suits);
}

}  // namespace kest
