// What the holders do with their lists of records.
#pragma once

#include <string_view>
#include <typeinfo>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/records/find_by.h"

namespace kest {

class KeTable;

void LogNullRecord(const std::type_info& type);
// Logs an error when the table has no such row.
bool IsKnownId(const KeTable& table, int id, std::string_view what);

// A list from the wire without its null entries, each of which is logged.
template <class T>
List<Ref<T>> WithoutNulls(const List<Ref<T>>& records) {
  return records.Where([](const Ref<T>& record) {
    if (!record) LogNullRecord(typeid(T));
    return record != nullptr;
  });
}

}  // namespace kest
