/*
 * Refills a reward cell: the asset manager first gets the children of the cell's node, then the
 * new icon is created under that same node and returned.
 */
#include "items/icons/icon_reward.h"

#include "assets/asset_manager.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUISIconReward, Component) {}

Handle<Node> KeUISIconReward::SetRewardIcon(RwdType type, int itemId, std::int64_t count, EItemIconOptions options) {
  KeAssetManager::Instance().PutAssetChild(GetNode());
  const Handle<Node> icon = KeUIUtils::CreateItemIcon(type, itemId, count, GetNode(), options);
  if (type == RwdType::CharPiece) KeUIUtils::SetIconActiveOptions(icon, type, EIconActiveOptions::ShowName);
  return icon;
}

}  // namespace kest
