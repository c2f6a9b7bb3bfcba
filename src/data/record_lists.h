// What the holders do with their lists of records.
#pragma once

#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/base/list.h"
#include "engine/base/ref.h"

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

// The first record with that key, or null.
template <class T, class Key>
Ref<T> FindBy(const List<Ref<T>>& records, Key T::* key, const std::type_identity_t<Key>& value) {
  return records.Find([&](const Ref<T>& record) { return record && (*record).*key == value; });
}

// Where there is none, a blank record with that key which the list does not hold.
template <class T, class Key>
Ref<T> FindOrBlank(const List<Ref<T>>& records, Key T::* key, const std::type_identity_t<Key>& value) {
  if (Ref<T> found = FindBy(records, key, value)) return found;
  Ref<T> blank = MakeRef<T>();
  (*blank).*key = value;
  return blank;
}

template <class T, class Key>
Ref<T> FindOrAdd(List<Ref<T>>& records, Key T::* key, const std::type_identity_t<Key>& value) {
  Ref<T> record = FindOrBlank(records, key, value);
  if (!records.Contains(record)) records.push_back(record);
  return record;
}

}  // namespace kest
