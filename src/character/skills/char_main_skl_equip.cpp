/*
 * Edits one active skill set of the main character on a local list, then sends that list to the
 * server. Init loads the list and the table row, and UpdateSklList draws the slots and the skills
 * still free to add. The buttons in those cells change m_listEquSkl and redraw everything, so that
 * list is the one state behind an edit. Applying first asks CheckExistSkillSet for a difference.
 * The coroutines then write the server's answer into the shared data, and reload and close the
 * window only while the returned context is valid.
 */
#include "character/skills/char_main_skl_equip.h"

#include "assets/asset_manager.h"
#include "character/skills/char_main_skl.h"
#include "character/skills/char_main_skl_info.h"
#include "core/sound/sound_manager.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextBoxTitle = 2000163;
constexpr int kTextApplyAll = 2000600;
constexpr char kSlotCell[] = "Character/Char_SklInfo_EquEdit_Skl";
constexpr char kEmptySlot[] = "Character/Char_SklInfo_EquEdit_Empty";
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharMain_Skl";
constexpr char kUnequipSound[] = "Sound/UI/Skill_Unequip";

// Null entries in the level list are skipped. A result that tests false means the character has no
// record for the skill, which UpdateSklList treats as not learned.
Ref<ActiveSkillProto> LevelRecord(const KeCharData& character, int skillId) {
  return character.ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; });
}

// A column shorter than the skill list reads as 0, so a skill without an entry has no job or level
// to wait for. Only the upper bound is checked, so index must not be negative.
int At(const List<int>& values, int index) { return index < values.Count() ? values[index] : 0; }

}  // namespace

KEST_REGISTER(KeUICharMainSklEquip, KeUIWindow) {
  KEST_FIELDS(m_trSklEquipRoot, m_trSklNotEquipRoot);
  KEST_HANDLERS(OnBtnEquSklApply, OnBtnEquSklApplyAll, OnBtnClose);
}

Handle<KeUICharMainSklEquip> KeUICharMainSklEquip::Init(ActiveSkillSetType argSklType,
                                                        Ref<KeTableSklSetData> argTableSklSet) {
  SetSklList(argSklType);
  tableSklSet = std::move(argTableSklSet);
  return this;
}

void KeUICharMainSklEquip::SetSklList(ActiveSkillSetType argSklType) {
  sklType = argSklType;
  // Cleared before the lookup so that a missing main character leaves an empty list and not the
  // set edited before.
  m_listEquSkl.clear();
  if (const auto main = Data().MainChar) m_listEquSkl = SkillSetOf(*main, sklType);
}

void KeUICharMainSklEquip::OnStart() {
  KeUIWindow::OnStart();
  // The flag is added to the options already set, so those from the base class stay.
  Options = Options | EUIWindowOption::ExclusiveInLayer;
}

// Rebuilds both lists from m_listEquSkl after each edit. The roots are emptied before the early
// return, so missing data gives an empty window and not stale cells.
void KeUICharMainSklEquip::UpdateSklList() {
  KeAssetManager::Instance().PutBackChildren(EAssetType::UI, m_trSklEquipRoot);
  KeAssetManager::Instance().PutBackChildren(EAssetType::UI, m_trSklNotEquipRoot);
  const auto main = Data().MainChar;
  const auto stat = main ? KeDataManager::GetCharStat(main->CharId, main->Job) : nullptr;
  if (!stat || !tableSklSet) return;
  const int slots = stat->SklActSlotQty;
  for (int i = 0; i < slots; ++i) {
    // Slots past the end of the list are drawn empty: with 4 slots and 2 skills, indexes 0 and 1
    // get filled cells, 2 and 3 the empty one.
    if (i >= m_listEquSkl.Count()) {
      KeAssetManager::Instance().GetAsset(EAssetType::UI, kEmptySlot, m_trSklEquipRoot);
      continue;
    }
    const int id = m_listEquSkl[i];
    const auto slot =
        KeAssetManager::Instance().GetAsset<KeUISCharMainSklEquEdit>(EAssetType::UI, kSlotCell, m_trSklEquipRoot);
    const auto record = LevelRecord(*main, id);
    if (slot) {
      // A skill without a level record is shown at level 1. The place passed on counts from 1,
      // since 0 means no number to the cell.
      slot->Init(id, record ? record->skill_lv : 1, i + 1, Guarded([this](int skill) { OnBtnSklMoveUp(skill); }),
                 Guarded([this](int skill) { OnBtnSklEquRemove(skill); }));
    }
  }
  const auto& table = *tableSklSet;
  for (int i = 0; i < table.SklAct.Count(); ++i) {
    const int id = table.SklAct[i];
    const auto row = Tables().SklAct()[id];
    // Leaves out skills without a row, skills of a later job and skills already in the set. At job
    // 2, an entry of 4 is hidden while an entry of 2 is listed.
    if (!row || At(table.CharMainOpenJob, i) > stat->Job || m_listEquSkl.Contains(id)) continue;
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISCharMainSklInfo>(EAssetType::UI, kSkillCell, m_trSklNotEquipRoot);
    if (!cell) continue;
    if (const auto record = LevelRecord(*main, id)) {
      cell->Init(row, record->skill_lv, 0, false);
      // Must follow Init, which hides the buttons and stores the lock that SetButton reads. When
      // the set is full, the equip button gives way to its disabled look.
      cell->SetButton(ECharMainSklInfoBtnType::Equip, m_listEquSkl.Count() != slots, false);
      cell->EventOnBtnEquip(Guarded([this](int skill) { OnBtnSklEqu(skill); }));
    } else {
      // Not learned yet: the cell is locked and shows the level that opens the skill in place of
      // its mana.
      cell->Init(row, 1, At(table.CharMainOpenLv, i), true);
    }
  }
}

void KeUICharMainSklEquip::OnBtnSklEqu(int iActSklId) {
  // Nothing here checks for a duplicate or a full set. The rule is kept by UpdateSklList, which
  // offers the button only for skills outside the list and while a slot is free.
  m_listEquSkl.push_back(iActSklId);
  UpdateSklList();
}

void KeUICharMainSklEquip::OnBtnSklEquRemove(int iActSklId) {
  std::erase(m_listEquSkl, iActSklId);
  UpdateSklList();
}

void KeUICharMainSklEquip::OnBtnSklMoveUp(int iActSklId) {
  const int position = m_listEquSkl.IndexOf(iActSklId);
  // The first skill has nothing above it to swap with. For [7, 9, 4], moving 4 finds position 2
  // and gives [7, 4, 9].
  if (position <= 0) return;
  std::swap(m_listEquSkl[position - 1], m_listEquSkl[position]);
  UpdateSklList();
}

bool KeUICharMainSklEquip::CheckExistSkillSet(bool isAllType) const {
  const auto main = Data().MainChar;
  // Without a main character there is nothing to compare with, and true keeps both apply buttons
  // from sending.
  if (!main) return true;
  if (!isAllType) {
    // A type outside these three counts as unchanged, so applying it sends nothing.
    if (sklType != ActiveSkillSetType::Normal && sklType != ActiveSkillSetType::Boss &&
        sklType != ActiveSkillSetType::Player)
      return true;
    return m_listEquSkl == SkillSetOf(*main, sklType);
  }
  // One list is compared with all three sets, so a difference in a single set is enough to go on.
  return m_listEquSkl == main->ActiveNormalSkills && m_listEquSkl == main->ActiveSiegeSkills &&
         m_listEquSkl == main->ActiveSpecialSkills;
}

void KeUICharMainSklEquip::OnBtnEquSklApply() {
  if (!CheckExistSkillSet(false)) UpdateActSkillSetAsync();
}

void KeUICharMainSklEquip::OnBtnEquSklApplyAll() {
  if (CheckExistSkillSet(true)) return;
  // The request leaves from the message box callback and not from here, because it replaces all
  // three sets at once.
  KeUIUtils::DrawMessageBox(GetString(kTextBoxTitle), GetString(kTextApplyAll), EMessageBox::Ok,
                            Guarded([this] { UpdateActSkillSetAllTypeAsync(); }));
}

Task<> KeUICharMainSklEquip::UpdateActSkillSetAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this,
      CharMainActSkillSetUpdateReq{.is_all_type = false, .skill_set_type = sklType, .act_skill_set = m_listEquSkl});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Stored before the context check, so a change the server has accepted is kept even if the
  // context ended during the wait. Members of the window are touched only after that check.
  Data().UpdateCharMainSkl(res->skill_set_type, res->act_skill_set);
  if (!context.IsValid()) co_return;
  SetSklList(res->skill_set_type);
  Close();
}

Task<> KeUICharMainSklEquip::UpdateActSkillSetAllTypeAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharMainActSkillSetUpdateReq{
                .is_all_type = true, .skill_set_type = ActiveSkillSetType::Unknown, .act_skill_set = m_listEquSkl});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The answer carries one list for all types, so it is stored under each of the three in turn.
  for (const auto type : {ActiveSkillSetType::Normal, ActiveSkillSetType::Player, ActiveSkillSetType::Boss}) {
    Data().UpdateCharMainSkl(type, res->act_skill_set);
  }
  if (!context.IsValid()) co_return;
  SetSklList(sklType);
  Close();
}

KEST_REGISTER(KeUISCharMainSklEquEdit, KeAssetUI) {
  KEST_FIELDS(m_trUiSklInfoRoot);
  KEST_HANDLERS(OnBtnSklRemove);
}

void KeUISCharMainSklEquEdit::Init(int iSklId, int iSklLv, int iNum, std::function<void(int)> onBtnMoveUp,
                                   std::function<void(int)> onBtnRemove) {
  m_iSklId = iSklId;
  // The inner cell is fetched once and kept, so a second Init on the same slot refills it and does
  // not stack another.
  if (!m_uiSklInfo) {
    m_uiSklInfo =
        KeAssetManager::Instance().GetAsset<KeUISCharMainSklInfo>(EAssetType::UI, kSkillCell, m_trUiSklInfoRoot);
  }
  // Stored before the row check, so removal still works for a skill whose row is missing.
  m_onBtnRemove = std::move(onBtnRemove);
  const auto row = Tables().SklAct()[iSklId];
  if (!m_uiSklInfo || !row) return;
  m_uiSklInfo->Init(row, iSklLv, 0, false);
  // The skill in place 1 cannot move up. This call and SetEquipNum come after the cell's Init,
  // which resets both the buttons and the number.
  m_uiSklInfo->SetButton(ECharMainSklInfoBtnType::MoveUp, iNum != 1, false);
  m_uiSklInfo->SetEquipNum(iNum);
  m_uiSklInfo->EventOnBtnMoveUp(std::move(onBtnMoveUp));
}

void KeUISCharMainSklEquEdit::OnBtnSklRemove() {
  KeSoundManager::PlayUI(kUnequipSound);
  // Calls a copy, because removal leads to UpdateSklList, which puts this very slot back while the
  // callback is still running.
  if (const auto callback = m_onBtnRemove) callback(m_iSklId);
}

}  // namespace kest
