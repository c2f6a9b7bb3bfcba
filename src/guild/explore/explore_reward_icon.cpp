/*
 * Builds the icons for rewards that a guild's members share, each with a count and a tooltip that
 * opens on a click. AddExploreRewardIcons picks the three amounts out of a table row and passes
 * them to AddGuildRewardIcons, which makes an icon for each amount that is not 0. The caller's
 * `countOf` turns a full amount into the number shown, so the same code serves a full reward or a
 * member's share.
 */
#include "guild/explore/explore_reward_icon.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr char kRewardIconPath[] = "Explore/Explore_Rwd_Icon";
constexpr int kGuildExpName = 2002335;
constexpr int kGuildExpDesc = 2002336;

}  // namespace

KEST_REGISTER(KeUISExploreRewardIcon, KeUIIcon) { KEST_FIELDS(iconParent, txCount); }

void KeUISExploreRewardIcon::Init(int iconIndex, int count) {
  if (iconParent) {
    int position = 0;
    // Only the child at `iconIndex` stays active, so the children must stand in the order of Kind:
    // Medal, 1, shows the second.
    for (const auto& child : iconParent->Children()) child->SetActive(position++ == iconIndex);
  }
  ItemCount(count, txCount);
}

void KeUISExploreRewardIcon::SetTooltip(RwdType rwdType, int itemId) {
  SetTooltip(GetString(KeUIUtils::GetItemName(rwdType, itemId)), GetString(KeUIUtils::GetItemDesc(rwdType, itemId)));
}

void KeUISExploreRewardIcon::SetTooltip(std::string name, std::string desc) {
  SetOnClick(Guarded([this, name = std::move(name), desc = std::move(desc)] {
    OpenItemTooltip(name, desc, iconParent ? iconParent : Handle<Node>{});
  }));
}

void AddGuildRewardIcons(const KeGuildSharedRewards& rewards, Handle<Node> parent,
                         const std::function<std::int64_t(int)>& countOf) {
  const auto add = [&](int amount, KeUISExploreRewardIcon::Kind kind) -> Handle<KeUISExploreRewardIcon> {
    // The full amount is tested, not the share: an amount of 5 whose share comes to 0 still gets
    // an icon, with the count 0.
    if (amount == 0) return nullptr;
    const auto icon =
        KeAssetManager::Instance().GetAsset<KeUISExploreRewardIcon>(EAssetType::UI, kRewardIconPath, parent);
    if (icon) icon->Init(kind, static_cast<int>(countOf(amount)));
    return icon;
  };
  if (const auto gold = add(rewards.gold, KeUISExploreRewardIcon::Gold)) gold->SetTooltip(RwdType::GoldFree, 0);
  if (const auto medal = add(rewards.medal, KeUISExploreRewardIcon::Medal)) {
    medal->SetTooltip(RwdType::Material, Tables().ItemMat().GetIdByType(ItemMatType::GUILD_MEDAL));
  }
  if (const auto exp = add(rewards.guildExp, KeUISExploreRewardIcon::GuildExp)) {
    exp->SetTooltip(GetString(kGuildExpName), GetString(kGuildExpDesc));
  }
}

void AddExploreRewardIcons(const KeTableExploreData& row, Handle<Node> parent,
                           const std::function<std::int64_t(int)>& countOf) {
  // Filled by position, so the order must stay gold, medal, guild experience.
  AddGuildRewardIcons({row.RwdShareGold, row.RwdShareMedal, row.RwdGuildExp}, parent, countOf);
}

}  // namespace kest
