/*
 * Draws a skill icon from an active or a passive skill row. Both Init overloads reduce their row
 * to an id and a picture and go through Show, which sets each visible part again, so a refilled
 * icon keeps nothing of the last skill but its click callback. GetAsset drops that callback.
 */
#include "items/icons/icon_skill.h"

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon.h"
#include "tables/catalogue/skill_rows.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/images.h"

namespace kest {

KEST_REGISTER(KeUISIconSkill, KeAssetUI) {
  KEST_FIELDS(m_goLock, m_goInfo, m_imgSkill, m_txLevel, m_uiEffect, m_goBorder);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISIconSkill::GetAsset(EAssetType type) {
  KeAssetUI::GetAsset(type);
  GetNode()->SetScale({1, 1});
  OnClick = nullptr;
}

void KeUISIconSkill::Init(Ref<KeTableSklPasData> row, bool bLock, int iLevel) {
  // The lock goes in twice, as lock mark and as grey effect.
  Show(row->Id, row->Icon, bLock, bLock, iLevel);
}

void KeUISIconSkill::Init(Ref<KeTableSklActData> row, bool bLock, int iLevel) {
  Show(row->Id, row->Icon, bLock, false, iLevel);
}

void KeUISIconSkill::Show(int skillId, int iconId, bool isLocked, bool isGrey, int level) {
  m_skillID = skillId;
  SetBorderActive(false);
  m_goLock->SetActive(isLocked);
  m_uiEffect->SetEffectMode(isGrey ? KeUIEffect::EEffectMode::Grayscale : KeUIEffect::EEffectMode::None);
  m_goInfo->SetActive(level != 0);
  m_txLevel->SetText(LevelText(level));
  KeUIUtils::SetTableIconImage(iconId, m_imgSkill);
}

void KeUISIconSkill::OnBtnClick() {
  // Runs a copy, so a callback may replace or clear OnClick while it runs.
  if (const auto callback = OnClick) callback(this);
}

}  // namespace kest
