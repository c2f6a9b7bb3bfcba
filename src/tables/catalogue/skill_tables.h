#pragma once

#include "tables/catalogue/skill_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableSklActCharMainLv : public KeJsonTable<KeTableSklActCharMainLvData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The level of the last row, whose id is the row count; 0 without one.
  int GetMaxLevel() const;
  Ref<KeTableSklActCharMainLvData> GetDataByLevel(int level) const;
};

class KeTableSklActCharSubLv : public KeJsonTable<KeTableSklActCharSubLvData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The level of the last row, whose id is the row count; 0 without one.
  int GetMaxLevel() const;
  Ref<KeTableSklActCharSubLvData> GetDataByLevel(int level) const;
  // The first level that needs a higher awakening to go on; 0 when none does.
  int GetCurrUpgradeMaxLevel(int awakenLevel) const;
};

}  // namespace kest
