#pragma once

#include <cstddef>

#include "engine/base/list.h"

namespace kest {

namespace records {
// The codec's way into a kept list, which it reads and copies as any other.
struct KeptLists;
}  // namespace records

// A list that anyone may read but only its keeper may change: the keeper tracks its changes one by one and saves only
// those, so one made behind its back, a sort, a piece put in its place, the whole list assigned, would be lost. Read as
// a `const List<T>&`, it gives no way to an item but as const.
template <class T, class Keeper>
class KeptList {
 public:
  using Items = List<T>;
  using value_type = T;
  using size_type = typename Items::size_type;
  using const_reference = typename Items::const_reference;
  using const_iterator = typename Items::const_iterator;
  using iterator = const_iterator;

  KeptList() = default;
  // A copy reads the same; moving one copies it too, so that nothing takes the items away behind the keeper.
  KeptList(const KeptList&) = default;

  const Items& All() const { return items_; }
  operator const Items&() const { return items_; }

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_type size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  bool IsNull() const { return items_.IsNull(); }
  int Count() const { return items_.Count(); }
  bool HasIndex(std::ptrdiff_t index) const { return items_.HasIndex(index); }
  const_reference operator[](std::ptrdiff_t index) const { return items_[index]; }
  const_reference front() const { return items_.front(); }
  const_reference back() const { return items_.back(); }
  template <class Predicate>
  int IndexWhere(Predicate matches) const {
    return items_.IndexWhere(matches);
  }
  template <class Predicate>
  T Find(Predicate matches) const {
    return items_.Find(matches);
  }

 private:
  friend Keeper;
  friend struct records::KeptLists;

  KeptList& operator=(const KeptList&) = default;

  Items items_;
};

}  // namespace kest
