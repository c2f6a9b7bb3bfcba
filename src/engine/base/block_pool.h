// Small blocks of one size, carved from slabs kept by the thread that takes them.
#pragma once

#include <cstddef>
#include <new>

namespace kest {

// A decoded response makes thousands of records of a few sizes and frees them together, which the general heap
// handles slowly. Each size has slabs of its own, and a block is taken from the lowest free place of the lowest slab,
// so that a decode after many others reads its blocks in address order as a decode of fresh memory does, instead of
// in the order the blocks were last freed. Any thread may free a block: one freed away from the slab's thread waits on
// the slab until that thread takes it back, and a thread that ends leaves its slabs to the last block freed in them.
// Under the address sanitizer free blocks are poisoned, so that a use after free is still caught.
class BlockPool {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kLargest = 1024;

  static void* Take(std::size_t bytes);
  static void Give(void* block, std::size_t bytes);

  // Slabs alive in the process, kept empty or holding blocks.
  static std::size_t SlabCount();
};

// Blocks up to the pool's largest from the pool, larger ones from the heap.
template <class T>
struct PoolAllocator {
  using value_type = T;

  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if constexpr (alignof(T) > BlockPool::kGranule) {
      return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t{alignof(T)}));
    } else {
      return static_cast<T*>(BlockPool::Take(count * sizeof(T)));
    }
  }
  void deallocate(T* block, std::size_t count) {
    if constexpr (alignof(T) > BlockPool::kGranule) {
      ::operator delete(block, std::align_val_t{alignof(T)});
    } else {
      BlockPool::Give(block, count * sizeof(T));
    }
  }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace kest
