// Small blocks of one size, kept for reuse by the thread that frees them.
#pragma once

#include <cstddef>
#include <new>

namespace kest {

// A decoded response makes thousands of records of a few sizes and frees them together, which the general heap
// handles slowly. Blocks freed on one thread may be reused on another. Under the address sanitizer every block comes
// from the heap, so that a use after free is still caught.
class BlockPool {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kLargest = 1024;

  static void* Take(std::size_t bytes);
  static void Give(void* block, std::size_t bytes);
};

// For std::allocate_shared: one object at a time from the pool, anything else from the heap.
template <class T>
struct PoolAllocator {
  using value_type = T;

  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count != 1 || alignof(T) > BlockPool::kGranule) return static_cast<T*>(::operator new(count * sizeof(T)));
    return static_cast<T*>(BlockPool::Take(sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) {
    if (count != 1 || alignof(T) > BlockPool::kGranule) return ::operator delete(block);
    BlockPool::Give(block, sizeof(T));
  }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace kest
