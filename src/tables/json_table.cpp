#include "tables/json_table.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/async/disposable.h"
#include "engine/base/log.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/resources/resources.h"
#include "engine/text/format.h"
#include "tables/shared_rows.h"
#include "tables/table_set.h"

namespace kest {
namespace {

using Rows = std::vector<KeTable::AnyRow>;

struct ParsedRows {
  std::string text;
  // As parsed, never lent.
  Rows pristine;
};

// Texts kept of each row type: a table's, and one of the same rows in another language.
constexpr std::size_t kTextsKept = 4;

// The client's and the server's table sets load on different threads.
std::mutex sharedMutex;
int sharers = 0;
// By row type, the latest first; only texts that parsed without fault.
[[clang::no_destroy]] std::map<const records::RecordInfo*, std::vector<ParsedRows>> shared;

Rows Cloned(const Rows& rows) {
  Rows copy;
  copy.reserve(rows.size());
  for (const KeTable::AnyRow& row : rows) copy.push_back(records::Clone(row));
  return copy;
}

std::optional<Rows> SharedRows(const records::RecordInfo& info, std::string_view text) {
  const std::scoped_lock lock(sharedMutex);
  const auto kept = shared.find(&info);
  if (kept == shared.end()) return std::nullopt;
  const auto same = std::ranges::find(kept->second, text, &ParsedRows::text);
  if (same == kept->second.end()) return std::nullopt;
  return Cloned(same->pristine);
}

void ShareRows(const records::RecordInfo& info, std::string_view text, const Rows& rows) {
  const std::scoped_lock lock(sharedMutex);
  if (sharers == 0) return;
  std::vector<ParsedRows>& kept = shared[&info];
  if (kept.size() == kTextsKept) kept.pop_back();
  kept.insert(kept.begin(), {std::string(text), Cloned(rows)});
}

}  // namespace

bool IsSharingParsedTables() {
  const std::scoped_lock lock(sharedMutex);
  return sharers > 0;
}

Disposable ShareParsedTables() {
  const std::scoped_lock lock(sharedMutex);
  ++sharers;
  return Disposable([] {
    const std::scoped_lock lock(sharedMutex);
    if (--sharers == 0) shared.clear();
  });
}

KeTable::KeTable(const KeTableSet& owner, const records::RecordInfo& rowInfo) : m_owner(owner), m_rowInfo(rowInfo) {
  m_owner.NoteChange();
}

bool KeTable::Load(const std::string& tableName, const KeTableReader& read) {
  std::optional<std::string> json;
  std::string fault;
  try {
    json = read(tableName);
  } catch (const std::exception& error) {
    fault = error.what();
    LogError(Format("{0}, {1}", fault, tableName));
  }
  // The same text gives the same rows.
  const bool isKept = Resources::IsKeepingLoaded();
  if (json && isKept && !m_parsedText.empty() && *json == m_parsedText) return !m_map.empty();
  Clear();
  m_fault = std::move(fault);
  try {
    if (json) Parse(*json);
    if (json && isKept) m_parsedText = std::move(*json);
  } catch (const std::exception& error) {
    m_fault = error.what();
    LogError(Format("{0}, {1}", m_fault, tableName));
  }
  Arrange(m_list);
  return !m_map.empty();
}

void KeTable::Clear() {
  m_owner.NoteChange();
  m_map.clear();
  m_list.clear();
  m_parsedText.clear();
  m_fault.clear();
  m_unknownKeys = 0;
}

KeTable::AnyRow KeTable::RowWithId(int id) const {
  const auto found = m_map.find(id);
  return found == m_map.end() ? AnyRow() : found->second;
}

void KeTable::Parse(std::string_view json) {
  std::optional<std::vector<AnyRow>> kept = SharedRows(m_rowInfo, json);
  const std::uint64_t passedOver = records::PassedOverKeys();
  m_list = kept ? std::move(*kept) : records::DecodeList(json, m_rowInfo);
  m_unknownKeys = records::PassedOverKeys() - passedOver;
  m_map.reserve(m_list.size());
  const records::FieldInfo& idField = m_rowInfo.fields.front();
  for (const AnyRow& row : m_list) {
    const int id = records::Slot(idField, row.Data()).Int();
    if (!m_map.emplace(id, row).second) throw std::runtime_error(Format("Duplicate Id {0}", id));
  }
  // A text shared holds no key that no column knows, so that the rows taken from it need not say so.
  if (!kept && m_unknownKeys == 0) ShareRows(m_rowInfo, json, m_list);
}

}  // namespace kest
