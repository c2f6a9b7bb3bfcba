#pragma once

#include <string>
#include <string_view>

#include "engine/base/list.h"

namespace kest {

struct KeSpriteAtlasMapItem {
  std::string BundleName;
  List<std::string> Atlases;
};

struct KeAssetBundleConfig {
  static constexpr std::string_view BuiltinFolder = "ABs";
  static constexpr std::string_view BuiltinFolderOndemand = "Ondemand";
  static constexpr std::string_view BuiltinMetaFileName = "Meta.Builtin.json";
  static constexpr std::string_view MetaVersion = "2";
  static constexpr std::string_view MetaFileName = "Meta.json";
  static constexpr std::string_view MetaFileOndemandName = "Meta.Ondemand.json";
  static constexpr std::string_view AssetBundleExtension = ".ab";

  // To servers this is the Android build, whatever it runs on.
  static std::string GetCurrentPlatformDirectory() { return "Android"; }

  // What goes before a sprite's path, such as "Guild/Guild_Raid_01", to make its asset path.
  std::string GetSpriteBundleNameFromSpritePath(std::string_view path) const;
  // The same for a tag such as "AtlasGuild".
  std::string GetSpriteBundleNameFromAtlasTag(std::string_view atlasName) const;

  List<KeSpriteAtlasMapItem> SpriteAtlasMap = {{"SpriteChar", {"Char", "CharGrade", "CharList", "Face", "Figure"}},
                                               {"SpriteBG", {"Guild", "Place", "Stage"}}};
};

}  // namespace kest
