#pragma once

#include "tables/catalogue/string_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableAppString : public KeJsonTable<KeTableAppStringData> {
 public:
  using KeJsonTable::KeJsonTable;

  // Null for a missing id.
  NullableString GetString(int id) const;
};

class KeTableString : public KeJsonTable<KeTableStringData> {
 public:
  using KeJsonTable::KeJsonTable;

  // A missing id is logged and gives the empty text.
  std::string GetString(int id) const;
};

class KeTableStoryString : public KeJsonTable<KeTableStoryStringData> {
 public:
  using KeJsonTable::KeJsonTable;

  // A missing id is logged and gives the empty text.
  std::string GetString(int id) const;
};

class KeTableBanWord : public KeJsonTable<KeTableBanWordData> {
 public:
  using KeJsonTable::KeJsonTable;

  // Null for a missing id.
  NullableString GetBadName(int id) const;
};

}  // namespace kest
