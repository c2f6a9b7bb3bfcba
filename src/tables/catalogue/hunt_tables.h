#pragma once

#include "tables/catalogue/hunt_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableHunt : public KeJsonTable<KeTableHuntData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The stages of a hunting ground.
  List<Ref<KeTableHuntData>> GetHuntGrp(int huntGrp) const;
};

}  // namespace kest
