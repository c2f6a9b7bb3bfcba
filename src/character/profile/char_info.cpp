/*
 * Fills a window about one character from table rows, with the player's age type choosing the main
 * character's profile. Init resets the tab, picks the show and profile rows by character type,
 * then draws the frame, the skills, the profile and the figure from them. The title is read from
 * the show row, so that row must be set before DrawFrame runs. Later tab clicks change one index
 * and redraw the frame alone.
 */
#include "character/profile/char_info.h"

#include "assets/asset_manager.h"
#include "character/profile/char_profile.h"
#include "character/skills/char_sub_skl_info.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

constexpr int kInfoTab = 0;
constexpr int kFirstLevel = 1;
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharSub_Skl";

Handle<KeUISCharSubSklInfo> NewSkillCell(Handle<Node> root) {
  return KeAssetManager::Instance().GetAsset<KeUISCharSubSklInfo>(EAssetType::UI, kSkillCell, root);
}

}  // namespace

KEST_REGISTER(KeUICharInfo, KeUIWindow) {
  KEST_FIELDS(m_trSDRoot, m_txTitle, m_txInfomation, m_txDesc, m_imgJobType, m_goTabs, m_goPanes, m_trPassiveRoot,
              m_trActiveRoot);
  KEST_HANDLERS(OnBtnChangeTab, OnBtnClose);
}

void KeUICharInfo::Init(int charID) {
  iTabIndex = kInfoTab;
  const auto row = Tables().Character()[charID];
  // An unknown id stops here with just the tab index reset, so nothing is redrawn.
  if (!row) return;
  const bool isMain = row->Type == CharType::CT_CHAR_MAIN;
  Ref<KeTableCharProfileData> profile;
  if (isMain) {
    m_TableCharShow = KeDataManager::GetCharShow(charID, row->JobType);
    profile = KeCharProfile::Find(charID, static_cast<int>(KeDataManager::Instance().User->AgeTypeVar));
  } else {
    m_TableCharShow = KeDataManager::GetSubCharShow(charID);
    profile = KeCharProfile::Find(charID, std::nullopt);
  }
  KeUIUtils::SetJobTypeIcon(static_cast<JobType>(row->JobType), m_imgJobType);
  DrawFrame();
  SetSkills(*row);
  KeCharProfile::Show(m_txInfomation, m_txDesc, profile, isMain, false);
  // The old figure goes in and the new one comes back, so a repeated Init does not stack figures
  // under the root.
  m_goSD = KeCharProfile::LoadSD(m_goSD, m_TableCharShow, m_trSDRoot);
}

void KeUICharInfo::DrawFrame() {
  m_txTitle->SetText(m_TableCharShow ? GetString(m_TableCharShow->Name) : "");
  // One index drives both lists: tab n and pane n belong together, so their order must match.
  for (int i = 0; i < m_goTabs.Count(); ++i) SetActiveIfAny(m_goTabs[i]->Find("Check"), i == iTabIndex);
  for (int i = 0; i < m_goPanes.Count(); ++i) m_goPanes[i]->SetActive(i == iTabIndex);
}

void KeUICharInfo::OnBtnChangeTab(int index) {
  if (index == iTabIndex) return;
  iTabIndex = index;
  DrawFrame();
}

// Every skill at its first level and open, as the character would come.
void KeUICharInfo::SetSkills(const KeTableCharacterData& character) {
  // Both roots are cleared before the set is looked up, so a character without one keeps no cells
  // from an earlier Init.
  KeAssetManager::Instance().PutAssetChild(m_trPassiveRoot);
  KeAssetManager::Instance().PutAssetChild(m_trActiveRoot);
  const auto set = Tables().SklSet()[character.SklActSet];
  if (!set) return;
  for (const int id : set->SklPas) {
    const auto row = Tables().SklPas()[id];
    // The row is tested before a cell is requested, so an id absent from the table leaves no blank
    // cell.
    if (const auto cell = row ? NewSkillCell(m_trPassiveRoot) : nullptr) cell->Init(row, kFirstLevel, 0, false);
  }
  for (const int id : set->SklAct) {
    const auto row = Tables().SklAct()[id];
    if (const auto cell = row ? NewSkillCell(m_trActiveRoot) : nullptr) cell->Init(row, kFirstLevel, 0, false, true);
  }
}

}  // namespace kest
