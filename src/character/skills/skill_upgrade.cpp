/*
 * Runs the exchange of scrolls for skill exp, with the level table, cells, requirements and
 * request left to the subclass. UpdateSklInfo draws a level and stores its step in m_step;
 * UpdateMatItem then fills the material slots from that step, and UpdateSelectItemInfo works out
 * the scroll count and whether the buttons may act. A tap takes the guard, waits for SendUpgrade,
 * and hands the guard to CoSliderUpdate, which runs the bar and redraws the window after a rise.
 * Init must come before the view is set up, because UpdateSklInfo reads the skill record without a
 * null check.
 */
#include "character/skills/skill_upgrade.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "core/utils/number_extensions.h"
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
#include "protocol/core/character.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

constexpr int kTextExp = 2000406;
constexpr int kTextNotMet = 2000351;
constexpr int kTextMulti = 2000298;

// Both lists are checked for the index, since a row may hold fewer flags than materials or fewer
// of either than the window has slots. A material id of 0 marks an empty slot even where its flag
// is set.
bool IsUsable(const SkillLevelStep& step, int slot) {
  return step.useItem.HasIndex(slot) && step.useItem[slot] != 0 && step.useItemOK.HasIndex(slot) &&
         step.useItemOK[slot];
}

}  // namespace

KEST_REGISTER(KeUISklUpgradeBase, KeUIWindow) {
  KEST_FIELDS(m_trCurSklRoot, m_trUpSklRoot, m_matItem, matExps, m_sliderExp, m_txExpValue, btnUp, btnUpMulti,
              m_txBtnMulti, goArrowNext, goMaxLevel);
  KEST_OPTIONAL_FIELDS(m_goUseBlock);
  KEST_HANDLERS(OnBtnUpgrade, OnBtnUpgradeMulti, OnBtnClose);
}

Handle<KeUISklUpgradeBase> KeUISklUpgradeBase::Init(Ref<KeTableSklSetData> tableSklSet,
                                                    Ref<ActiveSkillProto> sklLvInfo) {
  m_tableSklSet = std::move(tableSklSet);
  m_sklLvInfo = std::move(sklLvInfo);
  return this;
}

int KeUISklUpgradeBase::SkillId() const { return m_sklLvInfo ? m_sklLvInfo->skill_id : 0; }

void KeUISklUpgradeBase::OnSetupView() {
  m_iSelectMatItemID = 0;
  m_bUpgardePossible = true;
  m_bBtnEnable = {};
  m_sklLvUpInfo = nullptr;
  UpdateSklInfo(m_tableSklSet, m_sklLvInfo);
  UpdateMatItem();
}

void KeUISklUpgradeBase::SetRequirementRow(Handle<Node> row, int required, const std::string& requirement, bool isMet,
                                           const std::string& current) {
  // A requirement of 0 means there is nothing to ask, so the row is hidden and its texts are left
  // alone.
  row->SetActive(required != 0);
  if (required == 0) return;
  if (const auto text = row->Find("Txt_Req")) text->Get<Text>()->SetText(requirement);
  if (const auto yes = row->Find("Cap_Yes")) yes->SetActive(isMet);
  if (const auto no = row->Find("Txt_No")) {
    no->SetActive(!isMet);
    if (!isMet) no->Get<Text>()->SetText(GetString(kTextNotMet, current));
  }
}

void KeUISklUpgradeBase::UpdateSklInfo(Ref<KeTableSklSetData> tableSklSet, Ref<ActiveSkillProto> sklLvInfo) {
  // The old cells are cleared first, because MakeCell adds the new ones under the same two roots.
  KeAssetManager::Instance().PutAssetChild(m_trCurSklRoot);
  KeAssetManager::Instance().PutAssetChild(m_trUpSklRoot);
  m_bUpgardePossible = true;
  m_sklLvInfo = std::move(sklLvInfo);
  m_tableSklSet = std::move(tableSklSet);
  const int level = m_sklLvInfo->skill_lv;
  // The step has to be read before the bar is set: its maximum and the exp text both come from
  // m_step.
  m_step = StepAt(level);
  const auto skill = Tables().SklAct()[m_sklLvInfo->skill_id];
  const bool isTop = level >= MaxLevel();
  if (skill) MakeCell(m_trCurSklRoot, skill, level, false);
  goMaxLevel->SetActive(isTop);
  goArrowNext->SetActive(!isTop);
  m_trUpSklRoot->SetActive(!isTop);
  if (!isTop && skill) MakeCell(m_trUpSklRoot, skill, level + 1, true);
  m_bUpgardePossible = ShowRequirements(level, isTop);
  m_sliderExp->SetMaxValue(static_cast<float>(m_step.reqExp));
  m_sliderExp->SetValueSilently(static_cast<float>(m_sklLvInfo->skill_exp));
  m_fTargetExp = static_cast<float>(m_sklLvInfo->skill_exp);
  ShowExp(m_fTargetExp);
}

void KeUISklUpgradeBase::ShowExp(float value) {
  m_txExpValue->SetText(
      GetString(kTextExp, ToNumberString(static_cast<std::int64_t>(value)), ToNumberString(m_step.reqExp)));
}

void KeUISklUpgradeBase::UpdateMatItem() {
  slotMaterials.clear();
  // A selection whose slot the new step does not allow is dropped here, so that the loop below can
  // pick another.
  if (const int slot = m_step.useItem.IndexOf(m_iSelectMatItemID); slot >= 0 && !IsUsable(m_step, slot)) {
    m_iSelectMatItemID = 0;
  }
  for (int i = 0; i < m_matItem.Count(); ++i) {
    const bool isUsed = IsUsable(m_step, i);
    // Unused slots are stored as 0 rather than left out, which keeps the indices of slotMaterials
    // in line with those of m_matItem.
    slotMaterials.push_back(isUsed ? m_step.useItem[i] : 0);
    m_matItem[i]->GetNode()->SetActive(isUsed);
    if (i < m_goUseBlock.Count() && m_goUseBlock[i]) m_goUseBlock[i]->SetActive(isUsed);
    if (i < matExps.Count()) matExps[i]->GetNode()->SetActive(isUsed);
    if (!isUsed) continue;
    const int matId = m_step.useItem[i];
    const int count = Data().Material->GetCount(matId);
    if (const auto effect = m_matItem[i]->GetNode()->GetInChildren<KeUIEffect>(Include::Inactive)) {
      effect->SetEffectMode(count < 1 ? KeUIEffect::EEffectMode::Grayscale : KeUIEffect::EEffectMode::None);
    }
    // A material without a row shows nothing and is worth nothing, rather than keeping the last one's.
    m_matItem[i]->ShowItem(matId, count);
    m_matItem[i]->SetOnClick(Guarded([this, i] { OnSelectMatItem(i); }));
    if (i < matExps.Count()) {
      matExps[i]->SetText("+" + ToNumberString(m_matItem[i]->GetItemMatTypeValue(ItemMatType::SKILL_SCROLL)));
    }
    // The first slot with stock is taken when nothing is selected. A material already selected
    // stays so even when its stock has run out, and the buttons are then disabled by the owned
    // count.
    if (count > 0 && m_iSelectMatItemID == 0) m_iSelectMatItemID = matId;
  }
  // With no stock in any slot, the first one in use is selected, so the window still shows what
  // the level takes.
  if (m_iSelectMatItemID == 0) {
    const auto first = std::ranges::find_if(slotMaterials, [](int matId) { return matId != 0; });
    if (first != slotMaterials.end()) m_iSelectMatItemID = *first;
  }
  UpdateSelectItemInfo(slotMaterials.IndexOf(m_iSelectMatItemID));
}

void KeUISklUpgradeBase::UpdateSelectItemInfo(int slot) {
  const bool isUsedSlot = slot >= 0 && slot < slotMaterials.Count() && slotMaterials[slot] != 0;
  const int matId = isUsedSlot ? slotMaterials[slot] : 0;
  const int owned = matId ? Data().Material->GetCount(matId) : 0;
  for (int i = 0; i < m_matItem.Count(); ++i) m_matItem[i]->SetSelect(isUsedSlot && i == slot);
  // The exp a scroll gives, as its icon reads it off its material.
  const int value = isUsedSlot ? m_matItem[slot]->GetItemMatTypeValue(ItemMatType::SKILL_SCROLL) : 0;
  // With 1000 exp required, 350 gained and a scroll worth 200, 650 is missing; 650 / 200 = 3.25
  // rounds up to 4 scrolls. The division is done in float, as an integer one would give 3 and
  // leave the bar short.
  const int missing = m_step.reqExp - m_sklLvInfo->skill_exp;
  // A material worth nothing can never fill the bar, so it offers no count.
  reqItemCountForNextLv = value > 0 ? static_cast<int>(std::ceil(static_cast<float>(missing) / value)) : 0;
  m_txBtnMulti->SetText(GetString(kTextMulti, reqItemCountForNextLv));
  const bool canUse = m_sklLvInfo->skill_lv < MaxLevel() && owned > 0 && m_bUpgardePossible && value > 0;
  btnUp->SetInteractable(canUse);
  // The count is checked above 0 as well, because a level that misses no exp would otherwise let a
  // request for 0 scrolls through.
  btnUpMulti->SetInteractable(canUse && reqItemCountForNextLv > 0 && owned >= reqItemCountForNextLv);
}

void KeUISklUpgradeBase::OnSelectMatItem(int slot) {
  if (slot < 0 || slot >= slotMaterials.Count() || slotMaterials[slot] == 0) return;
  const int matId = slotMaterials[slot];
  // A second tap on the selected material opens its shortcut, but not while an upgrade is running;
  // then it just selects the slot again.
  if (!m_bBtnEnable.IsBusy() && matId == m_iSelectMatItemID) {
    KeUIUtils::OpenShortcut(ItemMethodType::Material, matId);
    return;
  }
  m_iSelectMatItemID = matId;
  UpdateSelectItemInfo(slot);
}

void KeUISklUpgradeBase::SetOnChange(std::function<void()> action) {
  // The action is copied here and moved on the next line, so the same one serves both a rise and
  // the close.
  onChange = action;
  SetCloseAction(std::move(action));
}

void KeUISklUpgradeBase::OnBtnUpgrade() { Upgrade(1); }

void KeUISklUpgradeBase::OnBtnUpgradeMulti() { Upgrade(reqItemCountForNextLv); }

void KeUISklUpgradeBase::Upgrade(int upgradeCount) {
  // TryHold gives nothing while an earlier upgrade holds the guard, so a second tap on either
  // button sends no second request.
  if (auto hold = m_bBtnEnable.TryHold()) UpgradeAsync(upgradeCount, std::move(*hold));
}

// The buttons come back on every way out: a refusal, a request never sent, or the end of the bar's run.
Task<> KeUISklUpgradeBase::UpgradeAsync(int upgradeCount, KeTapGuard::Hold hold) {
  // Read before the request goes out, so that the answer is compared with the level at which the
  // tap was made.
  const int oldLevel = m_sklLvInfo->skill_lv;
  const auto outcome = co_await SendUpgrade(m_sklLvInfo->skill_id, m_iSelectMatItemID, upgradeCount, oldLevel);
  // The opener shows the new level whether or not this window is still open.
  const bool rose = outcome.record && outcome.record->skill_lv > oldLevel;
  if (rose && onChange) onChange();
  if (!outcome.record || !outcome.isWindowOpen) co_return;
  if (rose) {
    m_sklLvUpInfo = outcome.record;
    // On a rise the bar first runs to the end of the old level; the new record waits in
    // m_sklLvUpInfo until it gets there.
    m_fTargetExp = m_sliderExp->MaxValue();
  } else {
    m_sklLvInfo = outcome.record;
    m_sklLvUpInfo = nullptr;
    m_fTargetExp = static_cast<float>(outcome.record->skill_exp);
  }
  StartRoutine(CoSliderUpdate(std::move(hold)));
}

// Each fill of the bar takes a second; a rise of several levels shows only the last.
Routine KeUISklUpgradeBase::CoSliderUpdate(KeTapGuard::Hold hold) {
  // The whole distance is the speed per second. A target below the current value gives 0, and the
  // loop then jumps straight to the target instead of running backwards.
  m_fAddSliderValue = std::max(m_fTargetExp - m_sliderExp->Value(), 0.0f);
  while (true) {
    while (m_sliderExp->Value() != m_fTargetExp) {
      const float next = m_sliderExp->Value() + m_fAddSliderValue * Clock::DeltaTime();
      // The clamp makes the last step land exactly on the target; without it the loop's comparison
      // of floats might not end.
      m_sliderExp->SetValueSilently(m_fAddSliderValue > 0 ? std::min(next, m_fTargetExp) : m_fTargetExp);
      ShowExp(m_sliderExp->Value());
      co_await NextFrame();
    }
    if (!m_sklLvUpInfo) {
      hold.Release();
      UpdateMatItem();
      co_return;
    }
    // From 350 of 1000 to a new level with 50 exp, the bar runs 650 in the first second. This call
    // then sets the target to 50, the bar restarts from 0, and a second pass fills it at 50 per
    // second.
    UpdateSklInfo(m_tableSklSet, m_sklLvUpInfo);
    m_sliderExp->SetValueSilently(0);
    m_fAddSliderValue = std::max(m_fTargetExp, 0.0f);
    // Cleared so that the next pass ends in the branch above, which releases the buttons and
    // refreshes the materials.
    m_sklLvUpInfo = nullptr;
    co_await NextFrame();
  }
}

}  // namespace kest
