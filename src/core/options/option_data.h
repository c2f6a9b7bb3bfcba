#pragma once

#include <string>
#include <string_view>

#include "engine/base/enum.h"
#include "engine/base/list.h"

namespace kest {

// Music, interface and effects, voices.
enum class ESoundType { BGM, ENV, TALK };
KEST_ENUM(ESoundType, BGM, ENV, TALK);

// A set of flags.
enum class ECharacterFilterBy {
  All = 0,
  Fire = 1,
  Water = 4,
  Forest = 8,
  AttributeAll = 13,
  SwordMan = 16,
  Archer = 32,
  Magician = 64,
  Guard = 128,
  JobAll = 240
};
KEST_ENUM(ECharacterFilterBy, All, Fire, Water, Forest, AttributeAll, SwordMan, Archer, Magician, Guard, JobAll);

constexpr ECharacterFilterBy operator|(ECharacterFilterBy a, ECharacterFilterBy b) {
  return static_cast<ECharacterFilterBy>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAny(ECharacterFilterBy filter, ECharacterFilterBy flags) {
  return (static_cast<int>(filter) & static_cast<int>(flags)) != 0;
}

// The values of these two are the text ids of their labels.
enum class ECharacterOrderBy { Piece = 2002101, Hp, BattlePoint, Atk, Str, Wis, AwakenLv, Dex, Vit };
KEST_ENUM(ECharacterOrderBy, Piece, Hp, BattlePoint, Atk, Str, Wis, AwakenLv, Dex, Vit);
enum class ECharacterOrderDirection { Ascending = 2002131, Descending };
KEST_ENUM(ECharacterOrderDirection, Ascending, Descending);

struct KeSoundData {
  ESoundType Type = ESoundType::BGM;
  bool Mute = false;
  float Volume = 0.5f;
};

struct KeOptionData {
  // What the text leaves out, or gives as another type, keeps its default. Throws json::ParseError.
  static KeOptionData FromJson(std::string_view text);
  std::string ToJson() const;

  // A copy; of the channel's defaults when it was never set.
  KeSoundData GetSound(ESoundType type) const;
  void SetSound(ESoundType type, bool bMute, float fVolume);

  int Version = 0;
  // The name of a GameLanguage; empty until the player chooses.
  std::string Language;
  bool SoundMasterMute = false;
  List<KeSoundData> SoundOptions;
  ECharacterFilterBy CharacterCollectionFilterBy = ECharacterFilterBy::All;
  ECharacterOrderBy CharacterCollectionOrderBy = ECharacterOrderBy::BattlePoint;
  ECharacterOrderDirection CharacterCollectionOrderDirection = ECharacterOrderDirection::Descending;
  bool IsFastBattle = false;
};

}  // namespace kest
