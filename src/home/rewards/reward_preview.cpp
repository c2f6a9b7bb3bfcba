/*
 * Turns a reward group into a flat list of its elements and draws one icon for each, and fills
 * single rows of a drop-chance list. InitRwd gathers the elements through AddElements before it
 * sets up the grid, whose cell callback reads that list by index. The row works alone from an
 * element id.
 */
#include "home/rewards/reward_preview.h"

#include "assets/asset_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/list_view.h"
#include "items/icons/icon_reward.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

KEST_REGISTER(KeUIRewardPreview, KeUIWindow) { KEST_FIELDS(m_txDesc, m_RwdGrid); }
KEST_REGISTER(KeUIPreRwdCell, KeAssetUI) { KEST_FIELDS(imgIcon, txtName, txtProb, iconSize); }

void KeUIRewardPreview::InitRwd(Ref<KeTableRwdGrpData> reward, bool showCount) {
  const KeTableSet& tables = KeTableManager::Instance();
  // Without this a second call would append to the first group's rewards.
  rwdElementDatas.clear();
  for (const int id : reward->Rwd) {
    // Random pools come first, then the fixed ones, and the grid keeps that order. An id with no
    // table row is skipped, while an element found in two pools is listed twice.
    if (const auto pool = tables.RewardRnd()[id]) AddElements(pool->Rwd);
  }
  for (const int id : reward->RwdFix) {
    if (const auto fix = tables.RewardFix()[id]) AddElements(fix->Rwd);
  }
  // The callback captures the window and reads rwdElementDatas when a cell is filled, so the list
  // must stay unchanged while the grid uses it.
  m_RwdGrid->Init<KeUISIconReward>(rwdElementDatas.Count(), [this, showCount](KeUISIconReward& cell, int index) {
    const auto element = rwdElementDatas[index];
    cell.SetRewardIcon(element->Type, element->Par, showCount ? element->ValMax : -1,
                       EItemIconOptions::StyleSubInfoRed);
  });
}

void KeUIRewardPreview::AddElements(const List<int>& ids) {
  for (const int id : ids) {
    if (const auto element = KeTableManager::Instance().RewardElement()[id]) rwdElementDatas.push_back(element);
  }
}

// An empty line would still take its height above the rewards.
void KeUIRewardPreview::SetDescText(std::string_view desc) {
  m_txDesc->SetText(desc);
  m_txDesc->SetActive(!desc.empty());
}

void KeUIPreRwdCell::SetItemCell(int rwdElementId, float prob) {
  KeAssetManager::Instance().PutAssetChild(imgIcon);
  // An unknown element still gets a name and an icon request, as RwdType::Unknown with item 0.
  const auto element = KeTableManager::Instance().RewardElement()[rwdElementId];
  const RwdType type = element ? element->Type : RwdType::Unknown;
  const int itemId = element ? element->Par : 0;
  txtName->SetText(KeUIUtils::GetItemName(type, itemId));
  txtProb->SetText(Format("{0:0.##}%", prob));

  const Handle<Node> icon = KeUIUtils::CreateItemIcon(type, itemId, -1, imgIcon, EItemIconOptions::HideSubInfo);
  if (!icon) return;
  // Both axes take the factor from the width, so proportions hold: with iconSize 70, an icon 140
  // wide is scaled by 0.5.
  const float scale = iconSize / icon->Size().x;
  icon->SetScale({scale, scale});
  if (type != RwdType::Equip) return;
  // Its small print would be unreadable at this size; its frame still says what kind of thing it is.
  for (const Handle<Node> part : icon->Find("Main")->Children()) {
    part->SetActive(part->Name() == "Icon" || part->Name() == "Border");
  }
}

}  // namespace kest
