#include "engine/base/block_pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_POOL_POISONED 1
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace kest {
namespace {

constexpr std::size_t kSlabBytes = 16 << 10;
constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGranule;
constexpr std::size_t kWordBits = 64;
constexpr std::size_t kMostWords = kSlabBytes / BlockPool::kGranule / kWordBits;
// Empty slabs one thread keeps at most for any size; beyond it they go back to the heap.
constexpr std::size_t kMostKeptSlabs = (8 << 20) / kSlabBytes;
// Blocks freed by other threads are looked for among a size's slabs once they would fill this share of them, or once
// that share has been made anew since the last look: a look costs a pass over the size's slabs, which so pays for
// itself, and at most that share more slabs are made while such blocks wait.
constexpr std::size_t kShareForALook = 4;
constexpr std::uint32_t kNowhere = ~std::uint32_t{0};

void Poison(void* block, std::size_t bytes) {
#ifdef KEST_POOL_POISONED
  ASAN_POISON_MEMORY_REGION(block, bytes);
#else
  (void)block, (void)bytes;
#endif
}

void Unpoison(void* block, std::size_t bytes) {
#ifdef KEST_POOL_POISONED
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
  (void)block, (void)bytes;
#endif
}

struct FreeBlock {
  FreeBlock* next;
};

// Counts the blocks other threads free into a thread's slabs, by size. Never freed, so that a thread that frees a
// block as the slab's owner ends counts into memory that is still there; an ended thread's goes to the next thread,
// whose first look it may only hasten.
struct Inbox {
  std::array<std::atomic<std::uint32_t>, kClasses> returned{};
  Inbox* next = nullptr;
};

// Stands in the list of returned blocks once the owner has ended.
FreeBlock* Orphaned() { return reinterpret_cast<FreeBlock*>(std::uintptr_t{alignof(FreeBlock)}); }

// The head of a slab; its blocks follow. All but the last two fields are its owner's alone, and `owner` is set before
// any block is handed out.
struct Slab {
  // The id of the thread that carves it, or 0 for a slab made for one block taken after its thread's end.
  std::uint64_t owner = 0;
  Slab* previous = nullptr;
  Slab* next = nullptr;
  std::uint32_t kind = 0;
  std::uint32_t blockBytes = 0;
  std::uint32_t blockCount = 0;
  std::uint32_t freeCount = 0;
  // Turns an offset into a block index by a multiplication, exactly for offsets of whole blocks.
  std::uint64_t inverse = 0;
  // The lowest word of `freeBits` that may have a bit set.
  std::uint32_t lowWord = 0;
  // Its place among its size's slabs with room, or kNowhere while it is full, carved, or empty.
  std::uint32_t roomAt = kNowhere;
  std::array<std::uint64_t, kMostWords> freeBits{};

  Inbox* inbox = nullptr;
  // Blocks freed by other threads, which the owner has not yet taken back, or Orphaned().
  std::atomic<FreeBlock*> returned = nullptr;
  // Blocks in use once the owner has ended, less those freed since: whoever brings it to zero frees the slab. Frees
  // may come before the owner's end has added what was in use, so it may be below zero meanwhile.
  std::atomic<std::int64_t> orphanLive = 0;
};

constexpr std::size_t kHeaderBytes = (sizeof(Slab) + 63) / 64 * 64;
static_assert((kSlabBytes - kHeaderBytes) / BlockPool::kGranule <= kMostWords * kWordBits);

std::atomic<std::size_t> slabCount = 0;
std::atomic<std::uint64_t> nextThreadId = 1;

constinit std::mutex inboxesLock;
constinit Inbox* freeInboxes = nullptr;

Inbox* TakeInbox() {
  const std::lock_guard lock(inboxesLock);
  Inbox* inbox = freeInboxes ? std::exchange(freeInboxes, freeInboxes->next) : new Inbox;
  for (auto& count : inbox->returned) count.store(0, std::memory_order_relaxed);
  return inbox;
}

void GiveInbox(Inbox* inbox) {
  const std::lock_guard lock(inboxesLock);
  inbox->next = std::exchange(freeInboxes, inbox);
}

// The slabs of one size with room, but for the one being carved, kept as a binary heap with the lowest address on top,
// so that the lowest is found without looking at the full ones.
struct RoomySlabs {
  // Its own, from the general heap; freed as the thread ends.
  Slab** slabs = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
};

// Trivially destructible, so that it stays usable while the thread's other objects are destroyed.
struct Heap {
  std::uint64_t id = 0;
  bool closed = false;
  Inbox* inbox = nullptr;
  std::array<Slab*, kClasses> current{};
  // The slabs of each size with blocks in use, linked both ways, and how many.
  std::array<Slab*, kClasses> slabs{};
  std::array<std::uint32_t, kClasses> slabsInUse{};
  std::array<RoomySlabs, kClasses> roomy{};
  // Slabs made for each size since its slabs were last looked at for blocks freed elsewhere, and those blocks then.
  std::array<std::uint32_t, kClasses> madeSinceLook{};
  std::array<std::uint32_t, kClasses> returnedAtLook{};
  // Empty slabs from the highest address down, so that the lowest is taken first.
  std::array<Slab*, kMostKeptSlabs> empty{};
  std::size_t emptyCount = 0;
};

constinit thread_local Heap heap;

std::size_t ClassOf(std::size_t bytes) { return (bytes + BlockPool::kGranule - 1) / BlockPool::kGranule - 1; }

bool IsBypassed(std::size_t bytes) { return bytes == 0 || bytes > BlockPool::kLargest; }

char* BlocksOf(Slab* slab) { return reinterpret_cast<char*>(slab) + kHeaderBytes; }

Slab* SlabOf(void* block) {
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kSlabBytes} - 1));
}

Slab* NewSlab() {
  void* memory = ::operator new(kSlabBytes, std::align_val_t{kSlabBytes});
  slabCount.fetch_add(1, std::memory_order_relaxed);
  return new (memory) Slab;
}

void DeleteSlab(Slab* slab) {
  Unpoison(slab, kSlabBytes);
  slab->~Slab();
  ::operator delete(slab, std::align_val_t{kSlabBytes});
  slabCount.fetch_sub(1, std::memory_order_relaxed);
}

// Makes every block of an empty slab free, at the size of `kind`.
void FormatSlab(Slab* slab, std::size_t kind) {
  slab->kind = static_cast<std::uint32_t>(kind);
  slab->blockBytes = static_cast<std::uint32_t>((kind + 1) * BlockPool::kGranule);
  slab->blockCount = static_cast<std::uint32_t>((kSlabBytes - kHeaderBytes) / slab->blockBytes);
  slab->freeCount = slab->blockCount;
  slab->inverse = ((std::uint64_t{1} << 32) + slab->blockBytes - 1) / slab->blockBytes;
  slab->lowWord = 0;
  slab->roomAt = kNowhere;
  slab->freeBits.fill(0);
  const std::size_t fullWords = slab->blockCount / kWordBits;
  for (std::size_t word = 0; word < fullWords; ++word) slab->freeBits[word] = ~std::uint64_t{0};
  if (const std::size_t rest = slab->blockCount % kWordBits) slab->freeBits[fullWords] = (std::uint64_t{1} << rest) - 1;
  Poison(BlocksOf(slab), kSlabBytes - kHeaderBytes);
}

// The lowest free block.
void* Carve(Slab* slab) {
  while (!slab->freeBits[slab->lowWord]) ++slab->lowWord;
  std::uint64_t& bits = slab->freeBits[slab->lowWord];
  const std::size_t index = slab->lowWord * kWordBits + std::countr_zero(bits);
  bits &= bits - 1;
  --slab->freeCount;
  void* block = BlocksOf(slab) + index * slab->blockBytes;
  Unpoison(block, slab->blockBytes);
  return block;
}

void MarkFree(Slab* slab, void* block) {
  Poison(block, slab->blockBytes);
  const auto offset = static_cast<std::uint64_t>(static_cast<char*>(block) - BlocksOf(slab));
  const auto index = static_cast<std::uint32_t>((offset * slab->inverse) >> 32);
  const std::uint32_t word = index / kWordBits;
  slab->freeBits[word] |= std::uint64_t{1} << (index % kWordBits);
  if (word < slab->lowWord) slab->lowWord = word;
  ++slab->freeCount;
}

void MarkAllFree(Slab* slab, FreeBlock* block) {
  while (block) {
    Unpoison(block, sizeof(FreeBlock));
    FreeBlock* next = block->next;
    MarkFree(slab, block);
    block = next;
  }
}

// Takes back the blocks other threads freed.
void TakeBack(Slab* slab) {
  if (!slab->returned.load(std::memory_order_relaxed)) return;
  MarkAllFree(slab, slab->returned.exchange(nullptr, std::memory_order_acquire));
}

// Leaves the slab to its blocks in use, or frees it if there are none.
void Abandon(Slab* slab) {
  MarkAllFree(slab, slab->returned.exchange(Orphaned(), std::memory_order_acq_rel));
  const std::int64_t live = slab->blockCount - slab->freeCount;
  if (slab->orphanLive.fetch_add(live, std::memory_order_acq_rel) + live == 0) DeleteSlab(slab);
}

void Link(Slab*& head, Slab* slab) {
  slab->previous = nullptr;
  slab->next = head;
  if (head) head->previous = slab;
  head = slab;
}

void Unlink(Slab*& head, Slab* slab) {
  if (slab->previous) {
    slab->previous->next = slab->next;
  } else {
    head = slab->next;
  }
  if (slab->next) slab->next->previous = slab->previous;
}

void Put(RoomySlabs& roomy, std::uint32_t at, Slab* slab) {
  roomy.slabs[at] = slab;
  slab->roomAt = at;
}

void SiftUp(RoomySlabs& roomy, std::uint32_t at) {
  Slab* const slab = roomy.slabs[at];
  while (at) {
    const std::uint32_t parent = (at - 1) / 2;
    if (roomy.slabs[parent] < slab) break;
    Put(roomy, at, roomy.slabs[parent]);
    at = parent;
  }
  Put(roomy, at, slab);
}

void SiftDown(RoomySlabs& roomy, std::uint32_t at) {
  Slab* const slab = roomy.slabs[at];
  for (std::uint32_t child = 2 * at + 1; child < roomy.count; child = 2 * at + 1) {
    if (child + 1 < roomy.count && roomy.slabs[child + 1] < roomy.slabs[child]) ++child;
    if (slab < roomy.slabs[child]) break;
    Put(roomy, at, roomy.slabs[child]);
    at = child;
  }
  Put(roomy, at, slab);
}

void Grow(RoomySlabs& roomy) {
  constexpr std::uint32_t kFirstCapacity = 64;
  const std::uint32_t capacity = roomy.capacity ? roomy.capacity * 2 : kFirstCapacity;
  auto** slabs = static_cast<Slab**>(::operator new(capacity * sizeof(Slab*)));
  std::copy_n(roomy.slabs, roomy.count, slabs);
  ::operator delete(roomy.slabs);
  roomy.slabs = slabs;
  roomy.capacity = capacity;
}

// Kept out of the callers, as are the other slow ways, so that the common steps of taking and freeing a block need
// no registers saved.
[[gnu::noinline]] void AddRoomy(Slab* slab) {
  RoomySlabs& roomy = heap.roomy[slab->kind];
  if (roomy.count == roomy.capacity) Grow(roomy);
  roomy.slabs[roomy.count] = slab;
  SiftUp(roomy, roomy.count++);
}

void RemoveRoomy(Slab* slab) {
  RoomySlabs& roomy = heap.roomy[slab->kind];
  const std::uint32_t at = slab->roomAt;
  slab->roomAt = kNowhere;
  Slab* const last = roomy.slabs[--roomy.count];
  if (last == slab) return;
  Put(roomy, at, last);
  SiftUp(roomy, at);
  SiftDown(roomy, last->roomAt);
}

// The empty slab at the lowest address, or a new one.
Slab* EmptySlab() { return heap.emptyCount ? heap.empty[--heap.emptyCount] : NewSlab(); }

[[gnu::noinline]] void Retire(Slab* slab) {
  Unlink(heap.slabs[slab->kind], slab);
  --heap.slabsInUse[slab->kind];
  if (slab->roomAt != kNowhere) RemoveRoomy(slab);
  if (heap.current[slab->kind] == slab) heap.current[slab->kind] = nullptr;
  if (heap.emptyCount == kMostKeptSlabs) return DeleteSlab(slab);
  const auto kept = heap.empty.begin() + heap.emptyCount;
  const auto place = std::upper_bound(heap.empty.begin(), kept, slab, std::greater<>());
  std::copy_backward(place, kept, kept + 1);
  *place = slab;
  ++heap.emptyCount;
}

// Blocks taken on a thread that has ended each get a slab of their own, which the block's freeing frees.
void* TakeOrphan(std::size_t kind) {
  Slab* slab = NewSlab();
  FormatSlab(slab, kind);
  void* block = Carve(slab);
  Abandon(slab);
  return block;
}

// Hands the thread's slabs on when it ends: empty ones back to the heap, the others to their last blocks.
struct Reaper {
  ~Reaper() {
    heap.closed = true;
    heap.id = 0;
    for (std::size_t kind = 0; kind < kClasses; ++kind) {
      heap.current[kind] = nullptr;
      while (Slab* slab = heap.slabs[kind]) {
        heap.slabs[kind] = slab->next;
        Abandon(slab);
      }
      heap.slabsInUse[kind] = 0;
      ::operator delete(heap.roomy[kind].slabs);
      heap.roomy[kind] = {};
    }
    while (heap.emptyCount) DeleteSlab(heap.empty[--heap.emptyCount]);
    if (heap.inbox) GiveInbox(std::exchange(heap.inbox, nullptr));
  }
};

thread_local Reaper reaper;

bool IsWorthALook(std::size_t kind) {
  const std::uint32_t share = heap.slabsInUse[kind] / kShareForALook;
  if (heap.madeSinceLook[kind] >= share) return true;
  const std::uint32_t returned = heap.inbox->returned[kind].load(std::memory_order_relaxed) - heap.returnedAtLook[kind];
  const std::uint32_t blocksASlab = (kSlabBytes - kHeaderBytes) / ((kind + 1) * BlockPool::kGranule);
  return returned > 0 && returned >= share * blocksASlab;
}

// Takes back what other threads freed into the slabs of a size: those they emptied become empty ones, the full ones
// they made room in join the others with room.
void LookForReturns(std::size_t kind) {
  heap.madeSinceLook[kind] = 0;
  heap.returnedAtLook[kind] = heap.inbox->returned[kind].load(std::memory_order_relaxed);
  for (Slab *slab = heap.slabs[kind], *next; slab; slab = next) {
    next = slab->next;
    if (!slab->returned.load(std::memory_order_relaxed)) continue;
    TakeBack(slab);
    if (slab->freeCount == slab->blockCount) {
      Retire(slab);
    } else if (slab->roomAt == kNowhere && slab != heap.current[kind]) {
      AddRoomy(slab);
    }
  }
}

[[gnu::noinline]] void* TakeSlow(std::size_t kind) {
  if (heap.closed) return TakeOrphan(kind);
  if (!heap.id) {
    (void)&reaper;
    heap.id = nextThreadId.fetch_add(1, std::memory_order_relaxed);
    heap.inbox = TakeInbox();
  }
  if (Slab* slab = heap.current[kind]) {
    TakeBack(slab);
    if (slab->freeCount) return Carve(slab);
    heap.current[kind] = nullptr;
  }
  RoomySlabs& roomy = heap.roomy[kind];
  if (!roomy.count && IsWorthALook(kind)) LookForReturns(kind);
  // Partly used slabs come first, the lowest of them, then empty ones.
  Slab* slab = roomy.count ? roomy.slabs[0] : nullptr;
  if (slab) {
    RemoveRoomy(slab);
    TakeBack(slab);
  } else {
    slab = EmptySlab();
    FormatSlab(slab, kind);
    slab->owner = heap.id;
    slab->inbox = heap.inbox;
    Link(heap.slabs[kind], slab);
    ++heap.slabsInUse[kind];
    ++heap.madeSinceLook[kind];
  }
  heap.current[kind] = slab;
  return Carve(slab);
}

// Frees a block of a slab that another thread carves, or carved until it ended.
[[gnu::noinline]] void GiveAway(Slab* slab, void* block) {
  const std::size_t bytes = slab->blockBytes;
  // Read while the block holds the slab: once it is in the list, its owner may take it and free the slab.
  std::atomic<std::uint32_t>* const count = slab->inbox ? &slab->inbox->returned[slab->kind] : nullptr;
  FreeBlock* head = slab->returned.load(std::memory_order_relaxed);
  while (head != Orphaned()) {
    Unpoison(block, sizeof(FreeBlock));
    auto* freed = new (block) FreeBlock{head};
    // Poisoned before it is in the list, where its owner may take it at once.
    Poison(freed, bytes);
    if (slab->returned.compare_exchange_weak(head, freed, std::memory_order_release, std::memory_order_relaxed)) {
      if (count) count->fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  Poison(block, bytes);
  if (slab->orphanLive.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteSlab(slab);
}

}  // namespace

void* BlockPool::Take(std::size_t bytes) {
  if (IsBypassed(bytes)) return ::operator new(bytes);
  const std::size_t kind = ClassOf(bytes);
  Slab* slab = heap.current[kind];
  if (slab && slab->freeCount) return Carve(slab);
  return TakeSlow(kind);
}

void BlockPool::Give(void* block, std::size_t bytes) {
  if (!block) return;
  if (IsBypassed(bytes)) return ::operator delete(block);
  Slab* slab = SlabOf(block);
  if (!heap.id || slab->owner != heap.id) return GiveAway(slab, block);
  MarkFree(slab, block);
  if (slab->freeCount == slab->blockCount) return Retire(slab);
  // A full slab that has room again, unless it is the one being carved.
  if (slab->freeCount == 1 && slab != heap.current[slab->kind]) AddRoomy(slab);
}

std::size_t BlockPool::SlabCount() { return slabCount.load(std::memory_order_relaxed); }

}  // namespace kest
