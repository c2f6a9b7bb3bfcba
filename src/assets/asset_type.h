#pragma once

#include "engine/base/enum.h"

namespace kest {

// Each kind has its own pools, and those before Sound their own folders to search.
enum class EAssetType {
  CharacterHome,
  Character,
  SDCharacter,
  SDCollection,
  Battle,
  Effect,
  UI,
  Projectile,
  Sound,
  Image,
  Misc
};
KEST_ENUM(EAssetType, CharacterHome, Character, SDCharacter, SDCollection, Battle, Effect, UI, Projectile, Sound, Image,
          Misc);

}  // namespace kest
