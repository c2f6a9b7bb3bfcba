// Lookups by a key field in lists of records, for the client's data and the local server alike.
#pragma once

#include <type_traits>

#include "engine/base/list.h"
#include "engine/base/ref.h"

namespace kest {

// The first record with that key, or null; of records held const, a const one.
template <class T, class Key>
Ref<T> FindBy(const List<Ref<T>>& records, Key std::remove_const_t<T>::* key, const std::type_identity_t<Key>& value) {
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
