/*
 * Fills one skill cell and passes its clicks to the owner. Both Init overloads start from
 * HideExtras, so SetButton and SetEquipNum have to be called after them. A click goes through
 * Invoke, which hands the id of the stored active row to the registered callback. Putting the cell
 * back drops the callbacks, so its next user must register its own.
 */
#include "character/skills/char_main_skl_info.h"

#include "assets/asset_manager.h"
#include "character/skills/char_sub_skl_info.h"
#include "core/sound/sound_manager.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "items/icons/icon_skill.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr int kTextMana = 2000392;
constexpr int kTextReqLevel = 2000402;
constexpr char kEquipSound[] = "Sound/UI/Skill_Equip";

// Most nodes of the cell are optional, so a layout that lacks one simply skips the step.
void SetActiveIfAny(const Handle<Node>& node, bool active) {
  if (node) node->SetActive(active);
}

// Hiding leaves the old text in place; it is rewritten only when the line is shown again.
void SetTextIfAny(const Handle<Text>& text, bool visible, const std::string& value = {}) {
  if (!text) return;
  text->GetNode()->SetActive(visible);
  if (visible) text->SetText(value);
}

std::string DescWith(int desc, const List<std::string>& values) {
  List<FormatArg> args;
  for (const auto& value : values) args.push_back(FormatArg(value));
  return GetStringWith(desc, args);
}

}  // namespace

KEST_REGISTER(KeUISCharMainSklInfo, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot);
  KEST_OPTIONAL_FIELDS(m_txName, m_txReqMana, m_txReqLevel, m_txDesc, m_goBtnUpgrade, m_goBtnEquip, m_goBtnEquipDis,
                       m_goBtnMoveUp, m_goEquipNumRoot, m_txEquipNum);
  KEST_HANDLERS(OnBtnUpgrade, OnBtnEquip, OnBtnMoveUp);
}

int KeUISCharMainSklInfo::SkillId() const { return m_tableSklAct ? m_tableSklAct->Id : 0; }

void KeUISCharMainSklInfo::HideExtras() {
  // The previous icon goes back first, otherwise a refilled cell would hold two.
  KeAssetManager::Instance().PutAssetChild(m_trIconRoot);
  SetEquipNum(0);
  for (const auto& button : {m_goBtnUpgrade, m_goBtnEquip, m_goBtnEquipDis, m_goBtnMoveUp}) {
    SetActiveIfAny(button, false);
  }
}

// The row must not be null, as it is read without a check. The lock picks which line shows: the
// required level when locked, the mana cost when open.
void KeUISCharMainSklInfo::Init(Ref<KeTableSklActData> tableSklAct, int iSklLv, int iReqLv, bool bLock) {
  HideExtras();
  m_iSklLv = iSklLv;
  m_tableSklAct = tableSklAct;
  m_bLock = bLock;
  SetTextIfAny(m_txName, true, GetString(tableSklAct->Name));
  SetTextIfAny(m_txDesc, true, DescWith(tableSklAct->Desc, ActiveSkillValues(*tableSklAct, iSklLv)));
  SetTextIfAny(m_txReqLevel, bLock, GetString(kTextReqLevel, iReqLv));
  SetTextIfAny(m_txReqMana, !bLock, GetString(kTextMana, ActiveSkillMana(*tableSklAct, iSklLv)));
  if (const auto icon = KeUIUtils::CreateSkillIcon(m_trIconRoot)) icon->Init(tableSklAct, bLock, iSklLv);
}

// A passive keeps the row, level and lock of the last active shown: only actives have buttons.
void KeUISCharMainSklInfo::Init(Ref<KeTableSklPasData> tableSklPas, int iSklLv, bool bLock) {
  HideExtras();
  SetTextIfAny(m_txReqMana, false);
  SetTextIfAny(m_txName, true, GetString(tableSklPas->Name));
  SetTextIfAny(m_txDesc, true, DescWith(tableSklPas->Desc, PassiveSkillValues(*tableSklPas, iSklLv)));
  if (const auto icon = KeUIUtils::CreateSkillIcon(m_trIconRoot)) icon->Init(tableSklPas, bLock, iSklLv);
  // Hidden even for a locked passive; the lock reaches only the icon.
  SetTextIfAny(m_txReqLevel, false);
}

// Shows at most one button, since each line below tests for a different type or state. None is
// handled before the lock check, so it clears the buttons of a locked cell too.
void KeUISCharMainSklInfo::SetButton(ECharMainSklInfoBtnType eType, bool bShow, bool bOffDis) {
  using enum ECharMainSklInfoBtnType;
  if (eType == None) {
    for (const auto& button : {m_goBtnUpgrade, m_goBtnEquip, m_goBtnEquipDis, m_goBtnMoveUp}) {
      SetActiveIfAny(button, false);
    }
    return;
  }
  // A locked cell keeps the buttons hidden, as Init left them.
  if (m_bLock) return;
  // No upgrade at the top level: with a maximum of 10, level 9 shows the button and level 10 does
  // not.
  SetActiveIfAny(m_goBtnUpgrade, eType == Upgrade && bShow && m_iSklLv != Tables().SklCharMainLv().GetMaxLevel());
  SetActiveIfAny(m_goBtnEquip, eType == Equip && bShow);
  // Asking for Equip with bShow false brings up the disabled look, unless bOffDis suppresses that
  // as well.
  SetActiveIfAny(m_goBtnEquipDis, eType == Equip && !bShow && !bOffDis);
  SetActiveIfAny(m_goBtnMoveUp, eType == MoveUp && bShow);
}

void KeUISCharMainSklInfo::SetEquipNum(int iNum) {
  m_iEquipNum = iNum;
  SetActiveIfAny(m_goEquipNumRoot, iNum != 0);
  if (iNum != 0 && m_txEquipNum) m_txEquipNum->SetText(std::to_string(iNum));
}

void KeUISCharMainSklInfo::Invoke(const std::function<void(int)>& callback) const {
  // Runs a copy, because the callback may get this cell put back, and PutAsset then empties the
  // member being called. Without an active row there is no id to pass, so nothing runs.
  if (const auto copy = callback; copy && m_tableSklAct) copy(m_tableSklAct->Id);
}

void KeUISCharMainSklInfo::OnBtnUpgrade() { Invoke(m_onBtnUpgrade); }
void KeUISCharMainSklInfo::OnBtnMoveUp() { Invoke(m_onBtnMoveUp); }

void KeUISCharMainSklInfo::OnBtnEquip() {
  KeSoundManager::PlayUI(kEquipSound);
  Invoke(m_onBtnEquip);
}

void KeUISCharMainSklInfo::PutAsset() {
  // Cleared before the cell is handed back, so a later user does not trigger the previous owner's
  // callbacks.
  m_onBtnUpgrade = nullptr;
  m_onBtnEquip = nullptr;
  m_onBtnMoveUp = nullptr;
  KeAssetUI::PutAsset();
}

}  // namespace kest
