/*
 * Reports null records and ids unknown to the tables as errors in the log, and leaves it to the
 * caller to carry on without them.
 */
#include "data/record_lists.h"

#include "core/debug.h"
#include "engine/text/format.h"
#include "tables/json_table.h"

namespace kest {

void LogNullRecord(const std::type_info& type) {
  KeDebug::LogError(Format("The server sent a null {0}", TypeName(type)));
}

bool IsKnownId(const KeTable& table, int id, std::string_view what) {
  if (table.Has(id)) return true;
  KeDebug::LogError(Format("The tables have no {0} {1}", what, id));
  return false;
}

}  // namespace kest
