#include "engine/base/block_pool.h"

#include <array>
#include <utility>

namespace kest {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_POOL_BYPASSED 1
#endif
#endif

constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGranule;
// What one thread keeps at most; beyond it blocks go back to the heap.
constexpr std::size_t kMostKeptBytes = 32 << 20;

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so that it stays usable while the thread's other objects are destroyed.
struct Shelves {
  std::array<FreeBlock*, kClasses> heads{};
  std::size_t keptBytes = 0;
  bool closed = false;
};

thread_local Shelves shelves;

// Hands the thread's blocks back to the heap when the thread ends.
struct Reaper {
  ~Reaper() {
    shelves.closed = true;
    for (FreeBlock*& head : shelves.heads) {
      while (head) ::operator delete(std::exchange(head, head->next));
    }
    shelves.keptBytes = 0;
  }
};

thread_local Reaper reaper;

std::size_t ClassOf(std::size_t bytes) { return (bytes + BlockPool::kGranule - 1) / BlockPool::kGranule - 1; }

bool IsBypassed(std::size_t bytes) {
#ifdef KEST_POOL_BYPASSED
  return true;
#else
  return bytes == 0 || bytes > BlockPool::kLargest;
#endif
}

}  // namespace

void* BlockPool::Take(std::size_t bytes) {
  if (IsBypassed(bytes)) return ::operator new(bytes);
  const std::size_t kind = ClassOf(bytes);
  FreeBlock*& head = shelves.heads[kind];
  if (!head) {
    (void)&reaper;
    return ::operator new((kind + 1) * kGranule);
  }
  shelves.keptBytes -= (kind + 1) * kGranule;
  return std::exchange(head, head->next);
}

void BlockPool::Give(void* block, std::size_t bytes) {
  if (!block) return;
  const std::size_t size = IsBypassed(bytes) ? 0 : (ClassOf(bytes) + 1) * kGranule;
  if (!size || shelves.closed || shelves.keptBytes + size > kMostKeptBytes) return ::operator delete(block);
  FreeBlock*& head = shelves.heads[ClassOf(bytes)];
  head = new (block) FreeBlock{head};
  shelves.keptBytes += size;
}

}  // namespace kest
