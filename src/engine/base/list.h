#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/base/block_pool.h"
#include "engine/base/errors.h"

namespace kest {

// A vector whose indexing throws when out of range, and which remembers being null on the wire.
// A null list reads as an empty one. Its buffers up to the pool's largest block come from the pool: a decode makes
// thousands of short lists and frees them together.
template <class T>
class List : public std::vector<T, PoolAllocator<T>> {
  using Base = std::vector<T, PoolAllocator<T>>;

 public:
  using Base::Base;
  List() = default;
  List(std::nullptr_t) : null_(true) {}
  List(Base items) : Base(std::move(items)) {}
  List(const std::vector<T>& items) : Base(items.begin(), items.end()) {}

  bool IsNull() const { return null_ && this->empty(); }
  int Count() const { return static_cast<int>(this->size()); }
  bool HasIndex(std::ptrdiff_t index) const { return static_cast<std::size_t>(index) < this->size(); }

  typename Base::reference operator[](std::ptrdiff_t index) { return Base::operator[](Checked(index)); }
  typename Base::const_reference operator[](std::ptrdiff_t index) const { return Base::operator[](Checked(index)); }
  typename Base::reference front() { return (*this)[0]; }
  typename Base::const_reference front() const { return (*this)[0]; }
  typename Base::reference back() { return (*this)[Count() - 1]; }
  typename Base::const_reference back() const { return (*this)[Count() - 1]; }
  void pop_back() { RemoveAt(Count() - 1); }
  void clear() {
    Base::clear();
    null_ = false;
  }

  // -1 when there is none.
  int IndexOf(const T& item) const {
    return IndexWhere([&](const T& other) { return other == item; });
  }
  template <class Predicate>
  int IndexWhere(Predicate matches) const {
    for (int i = 0; i < Count(); ++i) {
      if (matches(Base::operator[](i))) return i;
    }
    return -1;
  }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }

  // The first match, or a default T: null, for records and handles.
  template <class Predicate>
  T Find(Predicate matches) const {
    const int index = IndexWhere(matches);
    return index < 0 ? T{} : (*this)[index];
  }
  template <class Predicate>
  List Where(Predicate matches) const {
    List found;
    for (const T& item : *this) {
      if (matches(item)) found.push_back(item);
    }
    return found;
  }

  template <class Items>
  void Append(const Items& items) {
    this->insert(this->end(), std::begin(items), std::end(items));
  }
  void RemoveAt(std::ptrdiff_t index) { this->erase(this->begin() + Checked(index)); }
  // Removes the first equal item and says whether there was one.
  bool Remove(const T& item) {
    const int index = IndexOf(item);
    if (index >= 0) RemoveAt(index);
    return index >= 0;
  }

 private:
  std::ptrdiff_t Checked(std::ptrdiff_t index) const {
    if (!HasIndex(index)) ThrowOutOfRange(index, this->size());
    return index;
  }

  bool null_ = false;
};

}  // namespace kest
