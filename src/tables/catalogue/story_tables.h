/*
 * Declares the table of story episodes, with lookups that list them by category or by character
 * group.
 */
#pragma once

#include "tables/catalogue/story_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableStoryMode : public KeJsonTable<KeTableStoryModeData> {
 public:
  using KeJsonTable::KeJsonTable;

  List<Ref<KeTableStoryModeData>> GetStoryList(int category) const;
  List<Ref<KeTableStoryModeData>> GetCharStoryList(int charGrp) const;
};

}  // namespace kest
