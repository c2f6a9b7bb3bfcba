#include "tables/json_table.h"

#include <optional>

#include "engine/base/log.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/resources/resources.h"
#include "engine/text/format.h"
#include "tables/table_set.h"

namespace kest {

KeTable::KeTable(const KeTableSet& owner, const records::RecordInfo& rowInfo) : m_owner(owner), m_rowInfo(rowInfo) {
  m_owner.NoteChange();
}

bool KeTable::Load(const std::string& tableName, const KeTableReader& read) {
  std::optional<std::string> json;
  try {
    json = read(tableName);
  } catch (const std::exception& error) {
    LogError(Format("{0}, {1}", error.what(), tableName));
  }
  // The same text gives the same rows.
  const bool isKept = Resources::IsKeepingLoaded();
  if (json && isKept && !m_parsedText.empty() && *json == m_parsedText) return !m_map.empty();
  Clear();
  try {
    if (json) Parse(*json);
    if (json && isKept) m_parsedText = std::move(*json);
  } catch (const std::exception& error) {
    LogError(Format("{0}, {1}", error.what(), tableName));
  }
  Arrange(m_list);
  return !m_map.empty();
}

void KeTable::Clear() {
  m_owner.NoteChange();
  m_map.clear();
  m_list.clear();
  m_parsedText.clear();
}

KeTable::AnyRow KeTable::RowWithId(int id) const {
  const auto found = m_map.find(id);
  return found == m_map.end() ? AnyRow() : found->second;
}

void KeTable::Parse(std::string_view json) {
  m_list = records::DecodeList(json, m_rowInfo);
  m_map.reserve(m_list.size());
  const records::FieldInfo& idField = m_rowInfo.fields.front();
  for (const AnyRow& row : m_list) {
    const int id = records::Slot(idField, row.Data()).Int();
    if (!m_map.emplace(id, row).second) throw std::runtime_error(Format("Duplicate Id {0}", id));
  }
}

}  // namespace kest
