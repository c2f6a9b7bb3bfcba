#include "engine/records/type_of.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace kest::records {
namespace {

template <std::size_t Place>
struct Block {
  Block() {}  // leaves the place for the record to set
  ~Block() {
    if (destroy) destroy(place);
  }

  void (*destroy)(void*) = nullptr;
  alignas(void*) std::byte place[Place];
};

static_assert(sizeof(Block<kSmallestPlace>) == BlockPool::kGranule);

}  // namespace

template <std::size_t Place>
std::shared_ptr<void> MakeBlock(void (*construct)(void*), void (*destroy)(void*)) {
  std::shared_ptr<Block<Place>> block = std::allocate_shared<Block<Place>>(PoolAllocator<Block<Place>>());
  // Should the record throw, the block is freed with no record to destroy.
  construct(block->place);
  block->destroy = destroy;
  void* const record = block->place;
  return std::shared_ptr<void>(std::move(block), record);
}

// Each place up to the largest, so that the field tables link to these rather than compile their own.
#define KEST_BLOCK(step)                                                                                   \
  template std::shared_ptr<void> MakeBlock<kSmallestPlace + (step) * BlockPool::kGranule>(void (*)(void*), \
                                                                                          void (*)(void*));
KEST_BLOCK(0)
KEST_BLOCK(1)
KEST_BLOCK(2)
KEST_BLOCK(3)
KEST_BLOCK(4)
KEST_BLOCK(5)
KEST_BLOCK(6)
KEST_BLOCK(7)
KEST_BLOCK(8)
KEST_BLOCK(9)
KEST_BLOCK(10)
KEST_BLOCK(11)
KEST_BLOCK(12)
KEST_BLOCK(13)
KEST_BLOCK(14)
KEST_BLOCK(15)
KEST_BLOCK(16)
KEST_BLOCK(17)
KEST_BLOCK(18)
KEST_BLOCK(19)
KEST_BLOCK(20)
KEST_BLOCK(21)
KEST_BLOCK(22)
KEST_BLOCK(23)
KEST_BLOCK(24)
KEST_BLOCK(25)
KEST_BLOCK(26)
KEST_BLOCK(27)
KEST_BLOCK(28)
KEST_BLOCK(29)
KEST_BLOCK(30)
KEST_BLOCK(31)
KEST_BLOCK(32)
KEST_BLOCK(33)
KEST_BLOCK(34)
KEST_BLOCK(35)
KEST_BLOCK(36)
KEST_BLOCK(37)
KEST_BLOCK(38)
KEST_BLOCK(39)
KEST_BLOCK(40)
KEST_BLOCK(41)
KEST_BLOCK(42)
KEST_BLOCK(43)
KEST_BLOCK(44)
KEST_BLOCK(45)
KEST_BLOCK(46)
KEST_BLOCK(47)
KEST_BLOCK(48)
KEST_BLOCK(49)
KEST_BLOCK(50)
KEST_BLOCK(51)
KEST_BLOCK(52)
KEST_BLOCK(53)
KEST_BLOCK(54)
KEST_BLOCK(55)
#undef KEST_BLOCK
static_assert(kSmallestPlace + 55 * BlockPool::kGranule == PlaceFor(kLargestSharedBlock));

}  // namespace kest::records
