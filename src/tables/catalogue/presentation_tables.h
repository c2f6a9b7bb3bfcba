#pragma once

#include "tables/catalogue/presentation_rows.h"
#include "tables/game_language.h"
#include "tables/json_table.h"

namespace kest {

class KeTableHelpStringLink : public KeJsonTable<KeTableHelpStringLinkData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The link to a gacha's rates; 0 when there is none.
  int GetGachaRatioId(GachaType gachaType, int gachaId) const;
};

class KeTableImageUrlLink : public KeJsonTable<KeTableImageUrlLinkData> {
 public:
  using KeJsonTable::KeJsonTable;

  // Unknown stands for the current language. Empty for a missing id.
  std::string GetURL(int id, GameLanguage language = GameLanguage::Unknown) const;
};

class KeTableAssetPathMap : public KeJsonTable<KeTableAssetPathMapData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The path with its prefix replaced by the first row that matches, if one does.
  std::optional<std::string> Map(std::string_view path) const;
};

}  // namespace kest
