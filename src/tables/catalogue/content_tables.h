#pragma once

#include "tables/catalogue/content_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableDefenseWarStage : public KeJsonTable<KeTableDefenseWarStageData> {
 public:
  using KeJsonTable::KeJsonTable;

  List<Ref<KeTableDefenseWarStageData>> GetStageInfoList(int grp) const;
};

class KeTableEventDungeonStage : public KeJsonTable<KeTableEventDungeonStageData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The label of steps 1 to 8; empty for others.
  std::string GetStageLv(int step) const;
};

class KeTableAlba : public KeJsonTable<KeTableAlbaData> {
 public:
  using KeJsonTable::KeJsonTable;

  // A level below 1 matches any.
  Ref<KeTableAlbaData> Get(int location, int locationLv) const;
};

}  // namespace kest
