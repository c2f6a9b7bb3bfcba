#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/game_language.h"
#include "tables/json_table.h"
#include "tables/table_list.h"

namespace kest {

// Rows are only declared here. Include catalogue/<topic>_rows.h for their fields, or, where a topic has one,
// catalogue/<topic>_tables.h for the rows and the tables with queries.
#define KEST_PLAIN_TABLE(Accessor, Class, file) \
  struct Class##Data;                           \
  using Class = KeJsonTable<Class##Data>;
#define KEST_QUERIED_TABLE(Accessor, Class, file) \
  struct Class##Data;                             \
  class Class;
KEST_SERVER_TABLES(KEST_PLAIN_TABLE, KEST_QUERIED_TABLE)
#undef KEST_PLAIN_TABLE
#undef KEST_QUERIED_TABLE

// All of the server's tables. It needs no scene, so the local server has one of its own.
// The tables are empty until loaded, and stay at their addresses.
class KeTableSet {
 public:
  struct Entry {
    std::string_view accessor;
    std::string_view file;
    std::unique_ptr<KeTable> table;

    std::string FileName(GameLanguage language) const;
  };

  KeTableSet();
  KeTableSet(const KeTableSet&) = delete;
  KeTableSet& operator=(const KeTableSet&) = delete;

  // Loads every table, also after a failure. False when any of them is left without rows.
  bool LoadAll(GameLanguage language, const KeTableReader& read);
  void ClearAll();

  // A table that the last load left unusable, by its file, and why: its text did not read whole, or gave no rows, a
  // row of it holds a key that no column knows, or names a row that a table of the set lacks.
  struct Unusable {
    std::string table;
    std::string why;
  };
  // The first in load order; none when every table can be used.
  std::optional<Unusable> FirstUnusable() const;

  // Changes whenever the rows of any of its tables are made, replaced or cleared, and no two sets share it: what is
  // worked out of their rows may be kept while it stays.
  std::uint64_t Version() const { return m_version; }

  // Of the last load.
  GameLanguage Language() const { return m_language; }
  // In load order.
  const std::vector<Entry>& Entries() const { return m_entries; }

#define KEST_TABLE_ACCESSOR(Accessor, Class, file) const Class& Accessor() const;
  KEST_SERVER_TABLES(KEST_TABLE_ACCESSOR, KEST_TABLE_ACCESSOR)
#undef KEST_TABLE_ACCESSOR

  // Null until the tables are loaded.
  Ref<KeTableGameConstData> GameConstant() const;
  // The levels that open party slots 2 to 6.
  List<int> GetPartySlotReqLv() const;

  // The first entry that occurs in the text, whatever the case of either, as it is stored.
  std::optional<std::string> GetCheckBanName(std::string_view name) const;
  std::optional<std::string> GetCheckBanWord(std::string_view word) const;
  // Up to three different banned words that occur in the text.
  List<std::string> GetExistChatFilter(std::string_view text) const;

 private:
  friend class KeTable;
  const KeTable& At(int position) const { return *m_entries[position].table; }
  void NoteChange() const;

  mutable std::atomic<std::uint64_t> m_version = 0;
  std::vector<Entry> m_entries;
  GameLanguage m_language = GameLanguage::Unknown;
};

}  // namespace kest
