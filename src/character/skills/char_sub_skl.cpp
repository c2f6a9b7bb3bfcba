/*
 * Lists the passive and active skills of one sub-character. OnSetupView looks the character up and
 * takes one of two paths: an owned one is drawn with her real levels, locks and upgrade buttons,
 * any other as a plain preview at level 1. Both paths go through PrepareLists, which empties the
 * lists and picks the skill set that the rest reads. Sorting works on cells already created, so it
 * comes after they are filled.
 */
#include "character/skills/char_sub_skl.h"

#include "assets/asset_manager.h"
#include "character/skills/char_sub_skl_info.h"
#include "character/skills/char_sub_skl_upgrade.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/selectable.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextTitle = 2000389;
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharSub_Skl";
constexpr char kSkillUpgrade[] = "Character/CharSub_SklInfo_SklGrow";

// A missing entry reads as 0, which means that the skill needs no awakening.
int At(const List<int>& values, int index) { return index < values.Count() ? values[index] : 0; }

Handle<KeUISCharSubSklInfo> NewCell(const Handle<Node>& root) {
  return KeAssetManager::Instance().GetAsset<KeUISCharSubSklInfo>(EAssetType::UI, kSkillCell, root);
}

// A skill without a record is shown at level 1, so its text and mana still have values.
int ActiveLevel(const KeCharData& character, int skillId) {
  const auto record =
      character.ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; });
  return record ? record->skill_lv : 1;
}

}  // namespace

KEST_REGISTER(KeUICharSubSkl, KeUIWindow) {
  KEST_FIELDS(m_txName, m_trPasSklRoot, m_trActSklRoot, m_trSkillButton);
  KEST_HANDLERS(OnBtnSklOrderChange, OnBtnClose);
}

void KeUICharSubSkl::Init(int argCharID, bool argUpgradable) {
  charID = argCharID;
  upgradable = argUpgradable;
}

void KeUICharSubSkl::OnSetupView() {
  // Looked up again on each setup, and Refresh runs the same path, so the window does not go on
  // using an earlier character object.
  selectCharInfo = Data().GetCharById(charID);
  selectCharInfo ? SetSkillInfo() : SetSkillInfo(charID);
}

bool KeUICharSubSkl::PrepareLists(int charId, int job) {
  KeAssetManager::Instance().PutAssetChild(m_trPasSklRoot);
  KeAssetManager::Instance().PutAssetChild(m_trActSklRoot);
  const auto stat = KeDataManager::GetCharStat(charId, job);
  const auto show = stat ? Tables().CharShow()[stat->Show] : nullptr;
  // Without a stat or show row the title is still set, with an empty name in it.
  m_txName->SetText(GetString(kTextTitle, show ? GetString(show->Name) : std::string()));
  const auto character = Tables().Character()[charId];
  m_tableSklSet = character ? Tables().SklSet()[character->SklActSet] : nullptr;
  return m_tableSklSet != nullptr;
}

// Needs selectCharInfo to be set, as it is dereferenced at once; OnSetupView makes that check.
void KeUICharSubSkl::SetSkillInfo() {
  const KeCharData& owned = *selectCharInfo;
  if (!PrepareLists(owned.CharId, owned.Job)) return;
  const auto& set = *m_tableSklSet;
  const auto onUpgrade = Guarded([this](int id) { OnBtnSklUpgrade(id); });
  for (int i = 0; i < set.SklPas.Count(); ++i) {
    const auto row = Tables().SklPas()[set.SklPas[i]];
    const auto cell = row ? NewCell(m_trPasSklRoot) : nullptr;
    // A skill without a row or cell is skipped while i still advances, which keeps the opening
    // levels lined up with their skills.
    if (!cell) continue;
    const int opensAt = At(set.CharSubSklPasOpenAwakenLv, i);
    // All passives share one level. The lock ends when the awakening reaches the entry: with
    // opensAt 3, awakening 2 is locked and 3 is open.
    cell->Init(row, owned.PassiveSkillLevel, opensAt, owned.AwakenLv < opensAt);
    cell->EventOnBtnUpgrade(onUpgrade);
  }
  for (int i = 0; i < set.SklAct.Count(); ++i) {
    const auto row = Tables().SklAct()[set.SklAct[i]];
    const auto cell = row ? NewCell(m_trActSklRoot) : nullptr;
    if (!cell) continue;
    const int opensAt = At(set.CharSubOpenAwakenLv, i);
    // The last argument turns the upgrade button off when the window was opened without upgrading.
    cell->Init(row, ActiveLevel(owned, row->Id), opensAt, owned.AwakenLv < opensAt, !upgradable);
    cell->EventOnBtnUpgrade(onUpgrade);
  }
  SortActiveSkill();
  m_trSkillButton->SetActive(true);
  if (const auto button = m_trSkillButton->Get<Selectable>()) {
    // Reversing the order changes nothing with fewer than two skills, so the button stays visible
    // but cannot be pressed.
    button->SetInteractable(owned.ActiveNormalSkills.Count() > 1);
  }
}

void KeUICharSubSkl::SetSkillInfo(int argCharID) {
  // A character who is not owned has no levels of her own, so the preview uses level 1.
  SetUnownedSkills(argCharID, 1);
  m_trSkillButton->SetActive(false);
}

void KeUICharSubSkl::SetUnownedSkills(int argCharID, int level) {
  // There is no owned record to take a job from, so job 0 is used for the lookup.
  if (!PrepareLists(argCharID, 0)) return;
  for (const int id : m_tableSklSet->SklPas) {
    const auto row = Tables().SklPas()[id];
    if (const auto cell = row ? NewCell(m_trPasSklRoot) : nullptr) cell->Init(row, level, 0, false);
  }
  for (const int id : m_tableSklSet->SklAct) {
    const auto row = Tables().SklAct()[id];
    // Shown unlocked with no awakening needed; the final true keeps the upgrade button away.
    if (const auto cell = row ? NewCell(m_trActSklRoot) : nullptr) cell->Init(row, level, 0, false, true);
  }
}

// Her normal set first, in its own order; the rest as the table lists them.
void KeUICharSubSkl::SortActiveSkill() {
  if (!selectCharInfo || !m_tableSklSet) return;
  // Works on a copy, so adding the remaining skills leaves the character's own set alone. A normal
  // set of [20, 10] and a table of [10, 20, 30] give the order [20, 10, 30].
  List<int> order = selectCharInfo->ActiveNormalSkills;
  for (const int id : m_tableSklSet->SklAct) {
    // Ids of 0 or less are passed over, and so are those already placed by the normal set.
    if (id > 0 && !order.Contains(id)) order.push_back(id);
  }
  // Inactive cells are included so that a hidden one is placed as well.
  const auto cells = m_trActSklRoot->GetAllInChildren<KeUISCharSubSklInfo>(Include::Inactive);
  for (int position = 0; position < order.Count(); ++position) {
    const auto cell = cells.Find([&](const auto& each) { return each->Skill_ID() == order[position]; });
    if (cell) cell->GetNode()->SetSiblingIndex(position);
  }
}

void KeUICharSubSkl::OnBtnSklUpgrade(int iSklActId) {
  if (!selectCharInfo) return;
  const auto record =
      selectCharInfo->ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == iSklActId; });
  // A skill without a level record has nothing to upgrade, so no popup is opened.
  if (!record) return;
  const auto upgrade = KeUIManager::Instance().OpenPopup<KeUICharSubSklUpgrade>(kSkillUpgrade, this);
  if (!upgrade) return;
  upgrade->Init(m_tableSklSet, record);
  upgrade->SetCharacter(selectCharInfo);
  upgrade->SetOnChange(RefreshAction());
}

void KeUICharSubSkl::OnBtnSklOrderChange() { SendSkillOrder(); }

Task<> KeUICharSubSkl::SendSkillOrder() {
  // Stops when there is no order to turn round or when a request is still running. A second press
  // during the wait would send the same reversed list again.
  if (!selectCharInfo || selectCharInfo->ActiveNormalSkills.Count() < 2 || waitingSkillOrder) co_return;
  waitingSkillOrder = true;
  // A local reference, because a new setup can replace selectCharInfo during the wait and the
  // answer belongs to the character it was sent for.
  const Ref<KeCharData> character = selectCharInfo;
  List<int> reversed = character->ActiveNormalSkills;
  std::ranges::reverse(reversed);
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubActSkillOrderReq{.char_id = charID, .skill_list = reversed});
  if (result == KTResult::KTR_SUCCESS) {
    character->ReverseActiveSkillOrder();
    SortActiveSkill();
  }
  waitingSkillOrder = false;
}

}  // namespace kest
