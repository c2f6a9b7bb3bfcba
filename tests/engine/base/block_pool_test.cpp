#include "engine/base/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/list.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_TEST_POISONED 1
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace kest {
namespace {

struct Taken {
  void* block;
  std::size_t bytes;
};

// Takes blocks of the given sizes in turn, each filled with a mark of its own.
std::vector<Taken> TakeMany(std::size_t count, const std::vector<std::size_t>& sizes) {
  std::vector<Taken> taken;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bytes = sizes[i % sizes.size()];
    void* block = BlockPool::Take(bytes);
    std::memset(block, static_cast<int>(i % 251), bytes);
    taken.push_back({block, bytes});
  }
  return taken;
}

void ExpectMarks(const std::vector<Taken>& taken, std::size_t from = 0) {
  for (std::size_t i = from; i < taken.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(taken[i].block);
    ASSERT_TRUE(std::all_of(bytes, bytes + taken[i].bytes, [&](unsigned char b) { return b == i % 251; })) << i;
  }
}

void GiveAll(const std::vector<Taken>& taken) {
  for (const Taken& each : taken) BlockPool::Give(each.block, each.bytes);
}

// The pool's slabs are of this size, each at an address that is a multiple of it.
constexpr std::uintptr_t kSlabBytes = 16 << 10;

std::set<std::uintptr_t> SlabsOf(const std::vector<Taken>& taken) {
  std::set<std::uintptr_t> slabs;
  for (const Taken& each : taken) slabs.insert(reinterpret_cast<std::uintptr_t>(each.block) & ~(kSlabBytes - 1));
  return slabs;
}

void OnThread(const std::function<void()>& work) { std::thread(work).join(); }

// Blocks freed in any order come back from the lowest address up, so that records made after many others lie in
// the order they are read, and no two blocks taken at once overlap.
TEST(BlockPool, FreedBlocksComeBackInAddressOrder) {
  OnThread([] {
    std::vector<Taken> taken = TakeMany(3000, {40});
    std::vector<Taken> shuffled = taken;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    GiveAll(shuffled);

    // The heap hands out new slabs in any order of their addresses, so the last one filled need not be the highest;
    // the same slabs then fill again from the lowest up.
    const std::vector<Taken> again = TakeMany(3000, {40});
    ExpectMarks(again);
    std::vector<void*> after;
    for (const Taken& each : again) after.push_back(each.block);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    EXPECT_EQ(SlabsOf(again), SlabsOf(taken));
    GiveAll(again);
  });
}

// Among many slabs, the places freed in full ones are taken again from the lowest up, before any new slab, and a slab
// that has been carved past keeps its room for later.
TEST(BlockPool, FreedPlacesAmongManySlabsAreTakenFirst) {
  OnThread([] {
    const std::vector<Taken> taken = TakeMany(40000, {64});
    const std::set<std::uintptr_t> slabs = SlabsOf(taken);
    ASSERT_GT(slabs.size(), 100u);
    std::vector<Taken> freed;
    std::vector<Taken> kept;
    for (std::size_t i = 0; i < taken.size(); ++i) (i % 7 == 3 ? freed : kept).push_back(taken[i]);
    std::shuffle(freed.begin(), freed.end(), std::mt19937(11));
    GiveAll(freed);

    const std::size_t slabCount = BlockPool::SlabCount();
    std::vector<Taken> again = TakeMany(freed.size(), {64});
    ExpectMarks(again);
    EXPECT_EQ(BlockPool::SlabCount(), slabCount);
    // The slab being carved is finished first; after it come the others' freed places in address order.
    const std::uintptr_t carved = *SlabsOf({taken.back()}).begin();
    std::set<void*> freedPlaces;
    for (const Taken& each : freed) freedPlaces.insert(each.block);
    std::vector<void*> elsewhere;
    for (const Taken& each : again) {
      if (*SlabsOf({each}).begin() != carved) elsewhere.push_back(each.block);
    }
    EXPECT_GT(elsewhere.size(), freed.size() / 2);
    EXPECT_TRUE(std::is_sorted(elsewhere.begin(), elsewhere.end()));
    EXPECT_TRUE(std::ranges::all_of(elsewhere, [&](void* place) { return freedPlaces.contains(place); }));
    GiveAll(kept);
    GiveAll(again);
  });
}

// Blocks another thread frees from full slabs are found again before many new slabs are made.
TEST(BlockPool, PlacesFreedElsewhereInFullSlabsAreUsedAgain) {
  const std::size_t slabsBefore = BlockPool::SlabCount();
  OnThread([] {
    const std::vector<Taken> taken = TakeMany(30000, {96});
    const std::size_t slabsTaken = SlabsOf(taken).size();
    std::vector<Taken> freed;
    std::vector<Taken> kept;
    for (std::size_t i = 0; i < taken.size(); ++i) (i % 2 ? freed : kept).push_back(taken[i]);
    const std::size_t slabs = BlockPool::SlabCount();
    OnThread([&] { GiveAll(freed); });
    const std::vector<Taken> again = TakeMany(freed.size(), {96});
    ExpectMarks(again);
    EXPECT_LE(BlockPool::SlabCount(), slabs + slabsTaken / 4 + 1);
    GiveAll(kept);
    GiveAll(again);
  });
  EXPECT_EQ(BlockPool::SlabCount(), slabsBefore);
}

// Sizes share no slab, and an odd size is rounded up to its class.
TEST(BlockPool, SizesKeepApart) {
  OnThread([] {
    const std::vector<std::size_t> sizes{1, 16, 17, 100, 512, 1024};
    const std::vector<Taken> taken = TakeMany(600, sizes);
    ExpectMarks(taken);
    std::vector<Taken> sorted = taken;
    std::sort(sorted.begin(), sorted.end(), [](const Taken& a, const Taken& b) { return a.block < b.block; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      const auto* end = static_cast<const char*>(sorted[i - 1].block) + sorted[i - 1].bytes;
      EXPECT_LE(end, static_cast<const char*>(sorted[i].block)) << i;
    }
    GiveAll(taken);
  });
}

// A block freed on another thread waits for its own thread to take it back, and is then used again instead of a
// new slab. Every slab is gone once both threads have ended.
TEST(BlockPool, BlocksFreedElsewhereAreTakenBack) {
  const std::size_t slabsBefore = BlockPool::SlabCount();
  OnThread([] {
    const std::vector<Taken> first = TakeMany(2000, {48, 200});
    const std::size_t slabs = BlockPool::SlabCount();
    OnThread([&] { GiveAll(first); });
    const std::vector<Taken> second = TakeMany(2000, {48, 200});
    ExpectMarks(second);
    EXPECT_EQ(BlockPool::SlabCount(), slabs);
    GiveAll(second);
  });
  EXPECT_EQ(BlockPool::SlabCount(), slabsBefore);
}

// A thread's end leaves its blocks in use as they were, until whoever holds them frees them, which frees their slabs.
TEST(BlockPool, BlocksOutliveTheirThread) {
  const std::size_t slabsBefore = BlockPool::SlabCount();
  std::vector<Taken> taken;
  OnThread([&] {
    taken = TakeMany(3000, {16, 80, 1000});
    GiveAll({taken.begin(), taken.begin() + 1000});
  });
  EXPECT_GT(BlockPool::SlabCount(), slabsBefore);
  ExpectMarks(taken, 1000);
  OnThread([&] { GiveAll({taken.begin() + 1000, taken.begin() + 2000}); });
  GiveAll({taken.begin() + 2000, taken.end()});
  EXPECT_EQ(BlockPool::SlabCount(), slabsBefore);
}

// Blocks that a thread takes while its own objects are destroyed, after the pool's end on it, stay usable.
TEST(BlockPool, BlocksTakenAsTheThreadEndsStayUsable) {
  const std::size_t slabsBefore = BlockPool::SlabCount();
  struct TakesAtEnd {
    std::vector<Taken>* into;
    ~TakesAtEnd() { *into = TakeMany(5, {32}); }
  };
  std::vector<Taken> taken;
  OnThread([&] {
    // Made before the pool's first use on the thread, so destroyed after the pool's end.
    thread_local TakesAtEnd late{&taken};
    (void)late;
    BlockPool::Give(BlockPool::Take(32), 32);
  });
  ASSERT_EQ(taken.size(), 5u);
  ExpectMarks(taken);
  GiveAll(taken);
  EXPECT_EQ(BlockPool::SlabCount(), slabsBefore);
}

// Threads take, hand their blocks to each other and free what they are handed, all at once, and end in any order.
TEST(BlockPool, ThreadsTradeBlocks) {
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kRounds = 30;
  const std::size_t slabsBefore = BlockPool::SlabCount();
  std::vector<std::vector<std::atomic<void*>>> mailboxes(kThreads);
  for (auto& box : mailboxes) box = std::vector<std::atomic<void*>>(kRounds);
  std::atomic<std::size_t> wrong = 0;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t round = 0; round < kRounds; ++round) {
        std::vector<Taken> mine = TakeMany(300, {24, 64});
        GiveAll({mine.begin(), mine.begin() + 150});
        auto* kept = new std::vector<Taken>(mine.begin() + 150, mine.end());
        mailboxes[(t + 1) % kThreads][round].store(kept, std::memory_order_release);
        auto& inbox = mailboxes[t][round];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        void* handed = nullptr;
        while (!(handed = inbox.load(std::memory_order_acquire)) && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
        if (!handed) return wrong.fetch_add(1), void();
        auto* theirs = static_cast<std::vector<Taken>*>(handed);
        for (const Taken& each : *theirs) {
          if (*static_cast<unsigned char*>(each.block) != (&each - theirs->data() + 150) % 251) wrong.fetch_add(1);
        }
        GiveAll(*theirs);
        delete theirs;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_EQ(BlockPool::SlabCount(), slabsBefore);
}

// A list's buffer is a block while it fits one and comes from the heap beyond, aligned as its items need, and keeps
// its items through every size it grows by. A buffer left when its thread ends is freed with its list elsewhere.
TEST(BlockPool, ListsGrowFromBlocksOntoTheHeap) {
  const std::size_t slabsBefore = BlockPool::SlabCount();
  List<std::int64_t> left;
  OnThread([&] {
    List<std::int64_t> grown;
    grown.reserve(1);
    EXPECT_GT(BlockPool::SlabCount(), slabsBefore);
    for (std::int64_t i = 0; i < 1000; ++i) {
      const std::size_t capacity = grown.capacity();
      grown.push_back(i);
      if (grown.capacity() == capacity) continue;
      std::vector<std::int64_t> expected(grown.size());
      std::iota(expected.begin(), expected.end(), 0);
      ASSERT_TRUE(std::equal(grown.begin(), grown.end(), expected.begin())) << grown.size();
    }
    struct alignas(64) Wide {
      std::int64_t value = 0;
    };
    const List<Wide> wide(3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.data()) % alignof(Wide), 0u);
    left = {1, 2, 3};
  });
  EXPECT_GT(BlockPool::SlabCount(), slabsBefore);
  EXPECT_TRUE(std::ranges::equal(left, std::vector<std::int64_t>{1, 2, 3}));
  left = List<std::int64_t>();
  EXPECT_EQ(BlockPool::SlabCount(), slabsBefore);
}

#ifdef KEST_TEST_POISONED
// A freed block cannot be read without the sanitizer noticing, wherever it was freed.
TEST(BlockPool, FreedBlocksArePoisoned) {
  OnThread([] {
    void* here = BlockPool::Take(64);
    void* there = BlockPool::Take(64);
    BlockPool::Give(here, 64);
    OnThread([&] { BlockPool::Give(there, 64); });
    EXPECT_TRUE(__asan_address_is_poisoned(here));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(there) + 32));
    void* again = BlockPool::Take(64);
    EXPECT_FALSE(__asan_region_is_poisoned(again, 64));
    BlockPool::Give(again, 64);
  });
}
#endif

}  // namespace
}  // namespace kest
