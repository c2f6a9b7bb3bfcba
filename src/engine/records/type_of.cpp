#include "engine/records/type_of.h"

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

namespace kest::records {
namespace {

// A record's place after the destroyer. Sizes step by the pool's granule, less the destroyer and the count, so that a
// block fills its size class.
template <std::size_t Size>
struct Block {
  Block() {}  // leaves the bytes for the record to set
  ~Block() {
    if (destroy) destroy(bytes);
  }

  void (*destroy)(void*) = nullptr;
  alignas(void*) std::byte bytes[Size];
};

constexpr std::size_t kStep = BlockPool::kGranule;
constexpr std::size_t kSmallest = kStep - sizeof(void*);

template <std::size_t Size>
std::shared_ptr<void> Make(void (*construct)(void*), void (*destroy)(void*)) {
  std::shared_ptr<Block<Size>> block = std::allocate_shared<Block<Size>>(PoolAllocator<Block<Size>>());
  // Should the record throw, the block is freed with no record to destroy.
  construct(block->bytes);
  block->destroy = destroy;
  void* const record = block->bytes;
  return std::shared_ptr<void>(std::move(block), record);
}

using Maker = std::shared_ptr<void> (*)(void (*)(void*), void (*)(void*));

constexpr std::size_t kClasses = (kLargestSharedBlock - kSmallest) / kStep + 1;
constexpr auto kMakers = []<std::size_t... Class>(std::index_sequence<Class...>) {
  return std::array<Maker, sizeof...(Class)>{&Make<kSmallest + Class * kStep>...};
}(std::make_index_sequence<kClasses>());

static_assert(sizeof(Block<kSmallest>) == kStep);
static_assert(kSmallest + (kClasses - 1) * kStep >= kLargestSharedBlock);

}  // namespace

std::shared_ptr<void> MakeBlock(std::size_t size, void (*construct)(void*), void (*destroy)(void*)) {
  const std::size_t sizeClass = size <= kSmallest ? 0 : (size - kSmallest + kStep - 1) / kStep;
  return kMakers.at(sizeClass)(construct, destroy);
}

}  // namespace kest::records
