/*
 * Finds the client's texts by ID and fills in their arguments. GetRawString picks the table, and
 * GetStringWith runs the expressions in the text it finds. Arguments are evaluated by the
 * restricted blackboard before the text itself goes through the full one. The name lookups at the
 * end go from a row to its text ID and give empty text when a row is missing.
 */
#include "tables/client/text.h"

#include "core/debug.h"
#include "engine/text/strings.h"
#include "tables/blackboard/blackboard.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/string_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// ID 3000005, for instance, is logged and becomes 2000165; other IDs pass unchanged.
int CurrentId(int id) {
  constexpr std::pair<int, int> kRetired[] = {{3000001, 2000001}, {3000005, 2000165}, {3000006, 2000166}};
  for (const auto& [retired, current] : kRetired) {
    if (id != retired) continue;
    KeDebug::LogWarning(Format("StringID {0} is changed to {1}", retired, current));
    return current;
  }
  return id;
}

template <class Table>
NullableString ServerText(const Table& table, int id) {
  // An empty table means that no texts are loaded, which is logged and answered with null. In a
  // filled table the lookup is left to GetString.
  if (table.Count() > 0) return table.GetString(id);
  KeDebug::LogError(Format("Can't found stringId={0} in AppString", id));
  return nullptr;
}

}  // namespace

NullableString GetRawString(int id) {
  id = CurrentId(id);
  const KeTableManager& tables = KeTableManager::Instance();
  // Built-in texts win over the server's, and they are found even while the server's tables are
  // empty.
  if (tables.AppString().Has(id)) return tables.AppString().GetString(id);
  return IsStoryTextId(id) ? ServerText(tables.StoryString(), id) : ServerText(tables.String(), id);
}

std::string GetStringWith(int id, std::span<const FormatArg> args) {
  std::string raw = GetRawString(id);
  // Without a "$" there is nothing to fill, which spares the copy of the blackboard.
  if (!Contains(raw, "$")) return raw;
  return GetStringWith(raw, args);
}

std::string GetStringWith(std::string_view text, std::span<const FormatArg> args) {
  const KeTableManager& tables = KeTableManager::Instance();
  // An argument may be another player's words.
  Blackboard untrusted = tables.UntrustedBlackboard();
  List<BValue> values;
  for (const FormatArg& arg : args) {
    const std::string written = arg.ToString();
    // A blank argument becomes null but keeps its place, so the later ones do not shift.
    values.push_back(IsBlank(written) ? Const::Null() : StringValue::Parse(untrusted.Fill(written)));
  }
  // Only the text itself reaches the engine that still has `$Method`; the arguments arrive as
  // finished values.
  return tables.Blackboard().Fill(text, values);
}

// ID 0 means no text, so it is answered without a lookup.
std::string GetStringOrEmpty(int id) { return id == 0 ? std::string() : GetString(id); }

std::string GetStatusName(int statusType) {
  const auto status = KeTableManager::Instance().Status()[statusType];
  return status ? GetString(status->Name) : "";
}

std::string GetStatusDesc(int statusType, const FormatArg& statValue) {
  const auto status = KeTableManager::Instance().Status()[statusType];
  return status ? GetString(status->Desc, statValue) : "";
}

std::string GetCharName(int charId) {
  const KeTableManager& tables = KeTableManager::Instance();
  // The way leads from the character's stat row through its Show ID to the show row, whose Name is
  // the text ID.
  const auto stat = tables.CharStat().GetDataByCharId(charId);
  const auto show = stat ? tables.CharShow()[stat->Show] : nullptr;
  return show ? GetString(show->Name) : "";
}

}  // namespace kest
