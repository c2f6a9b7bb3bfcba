/*
 * Finds the sprite bundle name for a sprite path or an atlas tag by its folder, with "Sprite" for
 * folders that SpriteAtlasMap does not list.
 */
#include "assets/bundles/asset_bundle_config.h"

#include "engine/text/strings.h"

namespace kest {

std::string KeAssetBundleConfig::GetSpriteBundleNameFromSpritePath(std::string_view path) const {
  const std::string folder(path.substr(0, path.find('/')));
  const auto item = std::ranges::find_if(
      SpriteAtlasMap, [&](const KeSpriteAtlasMapItem& candidate) { return candidate.Atlases.Contains(folder); });
  return item == SpriteAtlasMap.end() || IsBlank(item->BundleName) ? "Sprite" : item->BundleName;
}

std::string KeAssetBundleConfig::GetSpriteBundleNameFromAtlasTag(std::string_view atlasName) const {
  constexpr std::string_view kTagPrefix = "Atlas";
  // A tag shorter than the prefix leaves no folder, where substr past the end would throw.
  return GetSpriteBundleNameFromSpritePath(atlasName.substr(std::min(kTagPrefix.size(), atlasName.size())));
}

}  // namespace kest
