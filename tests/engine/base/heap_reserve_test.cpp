#include "engine/base/heap_reserve.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace kest {
namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMegabyte = 1 << 20;

// A range of fresh pages, none of them resident until written.
class Fresh {
 public:
  explicit Fresh(std::size_t bytes)
      : bytes_(bytes), start_(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
  ~Fresh() { munmap(start_, bytes_); }

  std::uintptr_t At(std::uintptr_t offset) const { return reinterpret_cast<std::uintptr_t>(start_) + offset; }
  unsigned char& Byte(std::uintptr_t offset) const { return *reinterpret_cast<unsigned char*>(At(offset)); }

  // How many pages from `from` to `to` are resident.
  std::size_t Resident(std::uintptr_t from, std::uintptr_t to) const {
    std::vector<unsigned char> pages((to - from) / kPage);
    mincore(reinterpret_cast<void*>(At(from)), to - from, pages.data());
    return std::ranges::count_if(pages, [](unsigned char page) { return page & 1; });
  }

 private:
  std::size_t bytes_;
  void* start_;
};

void WaitUntilDone(const PagesAhead& ahead) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ahead.IsDone() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(ahead.IsDone());
}

// As the end moves up, the pages within reach below it become resident on the writer's thread, and those lower down
// stay as they were; what a page held before is kept. After the end has come down, it is written from there.
TEST(PagesAhead, WritesThePagesWithinReachBelowTheEnd) {
  const Fresh range(8 * kMegabyte);
  range.Byte(kPage) = 7;
  range.Byte(2 * kMegabyte + kMegabyte / 2) = 9;
  PagesAhead ahead(kMegabyte);

  struct Step {
    std::uintptr_t end;
    // Resident from here to the end.
    std::uintptr_t writtenFrom;
    // None resident in here.
    std::uintptr_t unwrittenFrom, unwrittenTo;
  };
  const Step steps[] = {
      {3 * kMegabyte, 2 * kMegabyte, 2 * kPage, 2 * kMegabyte},
      {3 * kMegabyte + kMegabyte / 2, 3 * kMegabyte, 2 * kPage, 2 * kMegabyte},
      {kMegabyte / 2, kMegabyte / 2, 2 * kPage, 2 * kMegabyte},
      {kMegabyte, kMegabyte / 2, 2 * kPage, kMegabyte / 2},
      {6 * kMegabyte, 5 * kMegabyte, 3 * kMegabyte + kMegabyte / 2, 5 * kMegabyte},
  };
  for (const Step& step : steps) {
    ahead.Follow(range.At(step.end));
    WaitUntilDone(ahead);
    EXPECT_EQ(range.Resident(step.writtenFrom, step.end), (step.end - step.writtenFrom) / kPage) << step.end;
    EXPECT_EQ(range.Resident(step.unwrittenFrom, step.unwrittenTo), 0) << step.end;
    EXPECT_EQ(range.Resident(6 * kMegabyte, 8 * kMegabyte), 0) << step.end;
  }
  EXPECT_EQ(range.Byte(kPage), 7);
  EXPECT_EQ(range.Byte(2 * kMegabyte + kMegabyte / 2), 9);
}

}  // namespace
}  // namespace kest
