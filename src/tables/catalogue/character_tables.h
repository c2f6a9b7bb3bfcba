#pragma once

#include "tables/catalogue/character_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableCharStat : public KeJsonTable<KeTableCharStatData> {
 public:
  using KeJsonTable::KeJsonTable;

  Ref<KeTableCharStatData> GetDataByJobId(int jobId) const;
  // The first row of the character.
  Ref<KeTableCharStatData> GetDataByCharId(int charId) const;
};

}  // namespace kest
