/*
 * Fills tooltips for an attribute, a job and the skills of an enemy. Each tooltip's Init sets the
 * anchor and direction first, writes its content from table rows, and calls Show last, when that
 * content is in place. The skill list makes one cell per skill found, and the cell computes its
 * numbers for the level the battle set gives.
 */
#include "items/tooltips/char_tooltips.h"

#include "assets/asset_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr char kTooltipSkillCell[] = "Tooltip/Char_Skl_Tooltip_Cell";
constexpr int kTextSkillLevel = 2000522;

std::string NameAndDesc(int name, int desc) { return GetString(name) + " : " + GetString(desc); }

// 1 for an enemy that the set does not list.
int SkillLevelIn(const KeTableBtlSetData& set, int charId) {
  // Enemies and levels are parallel lists; a level list that is too short also falls back to 1.
  const int index = set.Char.IndexOf(charId);
  return index >= 0 && index < set.SkillLv.Count() ? set.SkillLv[index] : 1;
}

}  // namespace

KEST_REGISTER(KeUITooltipAttr, KeUITooltipBase) {
  KEST_FIELDS(m_txDesc, goEnchant);
  KEST_HANDLERS(OnBtnEnchant);
}
KEST_REGISTER(KeUITooltipJob, KeUITooltipBase) { KEST_FIELDS(m_txDesc); }
KEST_REGISTER(KeUISTooltip_SklList, KeUITooltipBase) {}
KEST_REGISTER(KeUISTooltip_SklListCell, KeAssetUI) { KEST_FIELDS(m_txName, m_txDesc); }

void KeUITooltipAttr::Init(Ref<KeTableAttrData> tableAttr, Handle<Node> anchor, std::function<void()> actionEnchant) {
  Init(anchor, Direction::Down);
  m_txDesc->SetText(NameAndDesc(tableAttr->Name, tableAttr->Desc));
  uaCallback = std::move(actionEnchant);
  goEnchant->SetActive(uaCallback != nullptr);
  Show();
}

void KeUITooltipAttr::OnBtnEnchant() {
  // Taken out before Close, so the action does not depend on the tooltip's member any more and
  // runs once, after closing.
  const std::function<void()> action = std::exchange(uaCallback, nullptr);
  Close();
  if (action) action();
}

void KeUITooltipAttr::Update() {
  // The tap on the button must be able to finish.
  if (!goEnchant->IsActive() || goEnchant->State() != SelectionState::Pressed) KeUITooltipBase::Update();
}

void KeUITooltipJob::Init(Ref<KeTableJobTypeData> tableJobType, Handle<Node> anchor) {
  Init(anchor, Direction::Up);
  m_txDesc->SetText(NameAndDesc(tableJobType->Name, tableJobType->Desc));
  Show();
}

void KeUISTooltip_SklList::Init(Handle<Node> trOwner, int battleSetId, int charId) {
  Init(trOwner, Direction::Down);
  KeAssetManager::Instance().PutAssetChild(trTooltipView);

  const KeTableSet& tables = KeTableManager::Instance();
  const auto set = tables.BtlSet()[battleSetId];
  const auto enemy = tables.Character()[charId];
  // Both rows are needed; without them the loop runs over an empty list, and the view is hidden
  // below.
  const auto skills = set && enemy ? tables.SklSet()[enemy->SklActSet] : nullptr;
  bool hasSkills = false;
  for (const int id : skills ? skills->SklAct : List<int>()) {
    // An id of 0 counts as an unused place and is not looked up.
    const auto skill = id != 0 ? tables.SklAct()[id] : nullptr;
    if (!skill) continue;
    KeUIUtils::CreateItemCell<KeUISTooltip_SklListCell>(trTooltipView, kTooltipSkillCell)
        ->Init(skill, SkillLevelIn(*set, charId));
    hasSkills = true;
  }
  trTooltipView->SetActive(hasSkills);
  Show();
}

void KeUISTooltip_SklListCell::Init(Ref<KeTableSklActData> tableSklAct, int skillLv) {
  m_txName->SetText(
      Format("{0}<color=#e6870b>({1})</color>", GetString(tableSklAct->Name), GetString(kTextSkillLevel, skillLv)));
  std::vector<std::string> percents;
  for (const float atk : tableSklAct->Atk) {
    // Each level above the first adds AddAtk2: 1.2 with 0.1 a level is 1.2 + 2 * 0.1 at level 3,
    // shown as 140.
    percents.push_back(Format("{0:0.#}", (atk + static_cast<float>(skillLv - 1) * tableSklAct->AddAtk2) * 100));
  }
  // One text per Atk entry, in the same order, goes to the description as its arguments.
  m_txDesc->SetText(GetStringWith(tableSklAct->Desc, std::vector<FormatArg>(percents.begin(), percents.end())));
}

}  // namespace kest
