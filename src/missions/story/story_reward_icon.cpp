/*
 * Fills a node with pooled icons for what a story pays: first an optional outfit portrait, then
 * one icon per element of a fixed reward list. SetStoryRewardIcons empties the root before it
 * fills it, while AddStoryRewardIcons only appends, so a second list can follow the first. Ids
 * without a table row are skipped, not treated as errors.
 */
#include "missions/story/story_reward_icon.h"

#include "assets/asset_manager.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr char kIconPath[] = "StoryMode/StoryMode_Rwd_Icon";

Handle<KeUISStoryRewardIcon> NewIcon(Handle<Node> root) {
  const Handle<Node> node = KeAssetManager::Instance().GetAsset(EAssetType::UI, kIconPath, root);
  return node ? node->Get<KeUISStoryRewardIcon>() : nullptr;
}

}  // namespace

KEST_REGISTER(KeUISStoryRewardIcon, KeUIIcon) { KEST_FIELDS(imgIcon, txCount); }

void KeUISStoryRewardIcon::ShowBorder(bool shown) {
  if (const auto border = imgIcon->GetNode()->Find("Border")) border->SetActive(shown);
}

void KeUISStoryRewardIcon::Init(Ref<KeTableRwdElementData> rewardData) {
  // A pooled icon may last have been a portrait, so the border is switched off explicitly.
  ShowBorder(false);
  const RwdType type = rewardData->Type;
  const int id = rewardData->Par;
  KeUIUtils::SetTableItemImage(type, id, imgIcon);
  ItemCount(rewardData->ValMin, txCount);
  // Captures the type and id by value, and looks the equipment up only on a click. Equipment
  // without a row falls through to the plain name and description tooltip.
  SetOnClick([type, id](Handle<KeUIIcon> icon) {
    const auto equip = type == RwdType::Equip ? Tables().ItemEquip()[id] : nullptr;
    if (equip) return OpenItemTooltip(equip, icon->GetNode());
    OpenItemTooltip(GetString(KeUIUtils::GetItemName(type, id)), GetString(KeUIUtils::GetItemDesc(type, id)),
                    icon->GetNode());
  });
}

void KeUISStoryRewardIcon::InitPortrait(int charShowId) {
  ShowBorder(true);
  // Drops the tooltip handler that an earlier Init may have left on this icon.
  ClearOnClick();
  const auto show = Tables().CharShow()[charShowId];
  if (!show) return;
  KeUIUtils::SetTableIconImage(show->Icon_Adult, imgIcon);
  ItemCount(-1, txCount);
}

void SetStoryRewardIcons(Handle<Node> root, int rewardFixId, int portraitCharShowId) {
  KeAssetManager::Instance().PutAssetChild(root);
  if (portraitCharShowId > 0) {
    if (const auto portrait = NewIcon(root)) portrait->InitPortrait(portraitCharShowId);
  }
  AddStoryRewardIcons(root, rewardFixId);
}

void AddStoryRewardIcons(Handle<Node> root, int rewardFixId) {
  const auto fix = Tables().RewardFix()[rewardFixId];
  if (!fix) return;
  for (const int elementId : fix->Rwd) {
    const auto element = Tables().RewardElement()[elementId];
    if (!element) continue;
    if (const auto icon = NewIcon(root)) icon->Init(element);
  }
}

}  // namespace kest
