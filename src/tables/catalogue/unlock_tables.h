#pragma once

#include "tables/catalogue/unlock_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableContentsOpen : public KeJsonTable<KeTableContentsOpenData> {
 public:
  using KeJsonTable::KeJsonTable;

  // Both give 0, no requirement, for a content without a row.
  int GetLevelByType(EContentsOpen type) const;
  int GetHuntIdByType(EContentsOpen type) const;
};

}  // namespace kest
