#include "character/skills/char_sub_skl_upgrade.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "character/skills/char_sub_skl.h"
#include "character/skills/char_sub_skl_info.h"
#include "character/tab/character_tab.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/text.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextExp = 2000406;
constexpr int kTextNotMet = 2000351;
constexpr int kTextReqAwaken = 2000447;
constexpr int kTextMulti = 2000298;
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharSub_Skl";
constexpr char kExpSound[] = "Sound/UI/Skill_Exp";

int ScrollValue(int matId) {
  const auto row = Tables().ItemMat()[matId];
  return row && row->Type == ItemMatType::SKILL_SCROLL && !row->Param.empty() ? row->Param[0] : 0;
}

bool IsUsable(const KeTableSklActCharSubLvData& level, int slot) {
  return level.UseItem.HasIndex(slot) && level.UseItem[slot] != 0 && level.UseItemOK.HasIndex(slot) &&
         level.UseItemOK[slot];
}

Ref<KeCharData> TabCharacter() {
  const auto tab = KeUIManager::Instance().Get<KeUICharacter>();
  return tab ? tab->SelectCharInfo() : nullptr;
}

}  // namespace

KEST_REGISTER(KeUICharSubSklUpgrade, KeUIWindow) {
  KEST_FIELDS(m_trCurSklRoot, m_trUpSklRoot, m_matItem, matExps, m_goReqAwakenLv, m_sliderExp, m_txExpValue, btnUp,
              btnUpMulti, m_txBtnMulti, goArrowNext, goMaxLevel);
  KEST_OPTIONAL_FIELDS(m_goUseBlock);
  KEST_HANDLERS(OnBtnUpgrade, OnBtnUpgradeMulti, OnBtnClose);
}

Handle<KeUICharSubSklUpgrade> KeUICharSubSklUpgrade::Init(Ref<KeTableSklSetData> tableSklSet,
                                                          Ref<ActiveSkillProto> sklLvInfo) {
  m_tableSubSklSet = std::move(tableSklSet);
  m_sklLvInfo = std::move(sklLvInfo);
  return this;
}

void KeUICharSubSklUpgrade::OnStart() {
  KeUIWindow::OnStart();
  Options = Options | EUIWindowOption::ExclusiveInLayer;
  OnCloseAsObservable().Subscribe(this, [] { KeUIManager::Instance().Refresh<KeUICharSubSkl>(); });
}

void KeUICharSubSklUpgrade::OnSetupView() {
  m_iSelectMatItemID = 0;
  m_bUpgardePossible = true;
  m_bBtnEnable = true;
  m_sklLvUpInfo = nullptr;
  UpdateSklInfo(m_tableSubSklSet, m_sklLvInfo);
  UpdateMatItem();
}

void KeUICharSubSklUpgrade::UpdateSklInfo(Ref<KeTableSklSetData> tableSklSet, Ref<ActiveSkillProto> sklLvInfo) {
  KeAssetManager::Instance().PutAssetChild(m_trCurSklRoot);
  KeAssetManager::Instance().PutAssetChild(m_trUpSklRoot);
  m_bUpgardePossible = true;
  m_sklLvInfo = std::move(sklLvInfo);
  m_tableSubSklSet = std::move(tableSklSet);
  const auto& levels = Tables().SklCharSubLv();
  m_tableCurSklSubLv = levels.GetDataByLevel(m_sklLvInfo->skill_lv);
  const auto skill = Tables().SklAct()[m_sklLvInfo->skill_id];
  const int level = m_sklLvInfo->skill_lv;
  const bool isTop = level >= levels.GetMaxLevel();
  if (const auto cell =
          skill ? KeAssetManager::Instance().GetAsset<KeUISCharSubSklInfo>(EAssetType::UI, kSkillCell, m_trCurSklRoot)
                : nullptr) {
    cell->Init(skill, level, 0, false, true);
  }
  goMaxLevel->SetActive(isTop);
  goArrowNext->SetActive(!isTop);
  m_trUpSklRoot->SetActive(!isTop);
  m_goReqAwakenLv->SetActive(false);
  if (!isTop && skill && m_tableCurSklSubLv) {
    if (const auto next =
            KeAssetManager::Instance().GetAsset<KeUISCharSubSklInfo>(EAssetType::UI, kSkillCell, m_trUpSklRoot)) {
      next->Init(skill, level + 1, m_tableCurSklSubLv->ReqAwakenLv, false, true);
    }
    ShowRequirement();
  }
  const float needed = m_tableCurSklSubLv ? static_cast<float>(m_tableCurSklSubLv->ReqExp) : 0.0f;
  m_sliderExp->SetMaxValue(needed);
  m_sliderExp->SetValueSilently(static_cast<float>(m_sklLvInfo->skill_exp));
  m_fTargetExp = static_cast<float>(m_sklLvInfo->skill_exp);
  ShowExp(m_fTargetExp);
}

void KeUICharSubSklUpgrade::ShowRequirement() {
  const int required = m_tableCurSklSubLv->ReqAwakenLv;
  m_goReqAwakenLv->SetActive(required != 0);
  if (required == 0) return;
  const auto character = TabCharacter();
  const int current = character ? character->AwakenLv : 0;
  const bool isMet = current >= required;
  if (const auto text = m_goReqAwakenLv->Find("Txt_Req"))
    text->Get<Text>()->SetText(GetString(kTextReqAwaken, required));
  if (const auto yes = m_goReqAwakenLv->Find("Cap_Yes")) yes->SetActive(isMet);
  if (const auto no = m_goReqAwakenLv->Find("Txt_No")) {
    no->SetActive(!isMet);
    if (!isMet) no->Get<Text>()->SetText(GetString(kTextNotMet, current));
  }
  if (!isMet) m_bUpgardePossible = false;
}

void KeUICharSubSklUpgrade::ShowExp(float value) {
  const auto needed = m_tableCurSklSubLv ? m_tableCurSklSubLv->ReqExp : 0;
  m_txExpValue->SetText(GetString(kTextExp, ToNumberString(static_cast<std::int64_t>(value)), ToNumberString(needed)));
}

void KeUICharSubSklUpgrade::UpdateMatItem() {
  slotMaterials.clear();
  if (!m_tableCurSklSubLv) return;
  const auto& level = *m_tableCurSklSubLv;
  if (const int slot = level.UseItem.IndexOf(m_iSelectMatItemID); slot >= 0 && !IsUsable(level, slot)) {
    m_iSelectMatItemID = 0;
  }
  for (int i = 0; i < m_matItem.Count(); ++i) {
    const bool isUsed = IsUsable(level, i);
    slotMaterials.push_back(isUsed ? level.UseItem[i] : 0);
    m_matItem[i]->GetNode()->SetActive(isUsed);
    if (i < m_goUseBlock.Count() && m_goUseBlock[i]) m_goUseBlock[i]->SetActive(isUsed);
    if (i < matExps.Count()) matExps[i]->GetNode()->SetActive(isUsed);
    if (!isUsed) continue;
    const int matId = level.UseItem[i];
    const int count = Data().Material->GetCount(matId);
    if (const auto effect = m_matItem[i]->GetNode()->GetInChildren<KeUIEffect>(Include::Inactive)) {
      effect->SetEffectMode(count < 1 ? KeUIEffect::EEffectMode::Grayscale : KeUIEffect::EEffectMode::None);
    }
    m_matItem[i]->SetItemMat(Tables().ItemMat()[matId], count, false);
    m_matItem[i]->SetOnClick(Guarded([this, i] { OnSelectMatItem(i); }));
    if (i < matExps.Count()) matExps[i]->SetText("+" + ToNumberString(ScrollValue(matId)));
    if (count > 0 && m_iSelectMatItemID == 0) m_iSelectMatItemID = matId;
  }
  if (m_iSelectMatItemID == 0) {
    for (const int matId : slotMaterials) {
      if (matId != 0) {
        m_iSelectMatItemID = matId;
        break;
      }
    }
  }
  UpdateSelectItemInfo(slotMaterials.IndexOf(m_iSelectMatItemID));
}

void KeUICharSubSklUpgrade::UpdateSelectItemInfo(int slot) {
  const bool isUsedSlot = slot >= 0 && slot < slotMaterials.Count() && slotMaterials[slot] != 0;
  const int matId = isUsedSlot ? slotMaterials[slot] : 0;
  const int owned = matId ? Data().Material->GetCount(matId) : 0;
  for (int i = 0; i < m_matItem.Count(); ++i) m_matItem[i]->SetSelect(isUsedSlot && i == slot);
  const int value = ScrollValue(matId);
  const int missing = m_tableCurSklSubLv ? m_tableCurSklSubLv->ReqExp - m_sklLvInfo->skill_exp : 0;
  // A material worth nothing can never fill the bar, so it offers no count.
  reqItemCountForNextLv = value > 0 ? static_cast<int>(std::ceil(static_cast<float>(missing) / value)) : 0;
  m_txBtnMulti->SetText(GetString(kTextMulti, reqItemCountForNextLv));
  const bool isBelowTop = m_sklLvInfo->skill_lv < Tables().SklCharSubLv().GetMaxLevel();
  const bool canUse = isBelowTop && owned > 0 && m_bUpgardePossible && value > 0;
  btnUp->SetInteractable(canUse);
  btnUpMulti->SetInteractable(canUse && reqItemCountForNextLv > 0 && owned >= reqItemCountForNextLv);
}

void KeUICharSubSklUpgrade::OnSelectMatItem(int slot) {
  if (slot < 0 || slot >= slotMaterials.Count() || slotMaterials[slot] == 0) return;
  const int matId = slotMaterials[slot];
  if (m_bBtnEnable && matId == m_iSelectMatItemID) {
    KeUIUtils::OpenShortcut(ItemMethodType::Material, matId);
    return;
  }
  m_iSelectMatItemID = matId;
  UpdateSelectItemInfo(slot);
}

void KeUICharSubSklUpgrade::OnBtnUpgrade() {
  if (!m_bBtnEnable) return;
  m_bBtnEnable = false;
  CharSubActSkillUpgradeAsync(1);
}

void KeUICharSubSklUpgrade::OnBtnUpgradeMulti() {
  if (!m_bBtnEnable) return;
  m_bBtnEnable = false;
  CharSubActSkillUpgradeAsync(reqItemCountForNextLv);
}

// The buttons come back on every way out: a refusal, a request never sent, or the end of the bar's run.
Task<> KeUICharSubSklUpgrade::CharSubActSkillUpgradeAsync(int upgradeCount) {
  const auto character = TabCharacter();
  if (!character) {
    m_bBtnEnable = true;
    co_return;
  }
  const int charId = character->CharId;
  const int oldLevel = m_sklLvInfo->skill_lv;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubActSkillUpgradeReq{.char_id = charId,
                                                                            .skill_id = m_sklLvInfo->skill_id,
                                                                            .item_mat_id = m_iSelectMatItemID,
                                                                            .cnt = upgradeCount});
  if (result != KTResult::KTR_SUCCESS) {
    m_bBtnEnable = true;
    co_return;
  }
  KeUserDataChangeset::New(res->change_list)->Apply();
  Data().UpdateChar(res->char_info);
  const auto owner = Data().GetCharById(res->char_info ? res->char_info->char_id : charId);
  const int skillId = m_sklLvInfo->skill_id;
  const auto record =
      owner ? owner->ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; })
            : nullptr;
  const bool isLevelUp = record && record->skill_lv > oldLevel;
  if (isLevelUp) {
    KeUIManager::Instance().Refresh<KeUICharSubSkl>();
    const auto show = Data().GetSubCharShow(charId);
    if (show && Tables().GameConstant()) {
      KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + Tables().GameConstant()->CharSubSkillUpgradeVoice);
    }
  } else {
    KeSoundManager::PlayUI(kExpSound);
  }
  if (!context.IsValid()) co_return;
  if (!record) {
    m_bBtnEnable = true;
    co_return;
  }
  if (isLevelUp) {
    m_sklLvUpInfo = record;
    m_fTargetExp = m_sliderExp->MaxValue();
  } else {
    m_sklLvInfo = record;
    m_sklLvUpInfo = nullptr;
    m_fTargetExp = static_cast<float>(record->skill_exp);
  }
  StartRoutine(CoSliderUpdate());
}

// Each fill of the bar takes a second; a rise of several levels shows only the last.
Routine KeUICharSubSklUpgrade::CoSliderUpdate() {
  m_fAddSliderValue = std::max(m_fTargetExp - m_sliderExp->Value(), 0.0f);
  while (true) {
    while (m_sliderExp->Value() != m_fTargetExp) {
      const float next = m_sliderExp->Value() + m_fAddSliderValue * Clock::DeltaTime();
      m_sliderExp->SetValueSilently(m_fAddSliderValue > 0 ? std::min(next, m_fTargetExp) : m_fTargetExp);
      ShowExp(m_sliderExp->Value());
      co_await NextFrame();
    }
    if (!m_sklLvUpInfo) {
      m_bBtnEnable = true;
      UpdateMatItem();
      co_return;
    }
    UpdateSklInfo(m_tableSubSklSet, m_sklLvUpInfo);
    m_sliderExp->SetValueSilently(0);
    m_fAddSliderValue = std::max(m_fTargetExp, 0.0f);
    m_sklLvUpInfo = nullptr;
    co_await NextFrame();
  }
}

}  // namespace kest
