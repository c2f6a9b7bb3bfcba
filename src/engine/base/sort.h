#pragma once

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace kest {

// Sorts by `before(a, b)`, a strict weak order; items that neither precedes keep their order. It stands in for
// std::stable_sort, which trips over a deprecation inside our standard library.
template <class T, class Allocator, class Before>
void StableSort(std::vector<T, Allocator>& items, Before before) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (before(items[a], items[b])) return true;
    return !before(items[b], items[a]) && a < b;
  });
  std::vector<T, Allocator> sorted;
  sorted.reserve(items.size());
  for (const std::size_t index : order) sorted.push_back(std::move(items[index]));
  items = std::move(sorted);
}

// Sorts by `key(item)`, ascending; items with equal keys keep their order.
template <class T, class Allocator, class Key>
void StableSortBy(std::vector<T, Allocator>& items, Key key) {
  StableSort(items, [&](const T& a, const T& b) { return key(a) < key(b); });
}

}  // namespace kest
