#include "engine/base/heap_reserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEST_HEAP_REPLACED 1
#endif
#endif

namespace kest {
namespace {

// The sanitizers bring heaps of their own, which do not grow by the break.
#ifdef KEST_HEAP_REPLACED
constexpr bool kHeapIsGlibcs = false;
#else
constexpr bool kHeapIsGlibcs = true;
#endif

constexpr std::uintptr_t kPage = 4096;

std::uintptr_t PageBelow(std::uintptr_t address) { return address & ~(kPage - 1); }
std::uintptr_t PageAbove(std::uintptr_t address) { return PageBelow(address + kPage - 1); }

// What the heap adds beyond a request when it grows: glibc's own.
constexpr int kTopPad = 128 << 10;
// Asks for the reserve and gives it back at once: the heap grows if its top holds less. A few microseconds at most, so
// it is done each frame: a window takes the reserve in the frame of the tap and more when the server's answer fills it.
// The allocator's limits are left to glibc, which raises them past any block that it gave pages of its own and took
// back, this one included: from then on the reserve lies on the heap, and its top is trimmed only past twice that.
void AskForReserve() {
  void* volatile taken = std::malloc(kHeapReserve);
  std::free(taken);
}

}  // namespace

struct PagesAhead::Parts {
  explicit Parts(std::size_t reach) : reach(reach) {}

  void Write(const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    while (moved.wait(lock, stop, [this] { return from < to; })) {
      const std::uintptr_t start = std::exchange(from, to), end = to;
      writing = true;
      lock.unlock();
      // Fails where the range has shrunk below `end` meanwhile, which leaves nothing to write.
      madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
      lock.lock();
      writing = false;
    }
  }

  const std::size_t reach;
  mutable std::mutex mutex;
  std::condition_variable_any moved;
  std::uintptr_t end = 0;
  // What is still to be written.
  std::uintptr_t from = 0;
  std::uintptr_t to = 0;
  bool writing = false;
  std::jthread thread;
};

PagesAhead::PagesAhead(std::size_t reach) : parts_(std::make_unique<Parts>(reach)) {
  parts_->thread = std::jthread([parts = parts_.get()](const std::stop_token& stop) { parts->Write(stop); });
}

PagesAhead::~PagesAhead() {
  parts_->thread.request_stop();
  parts_->thread.join();
}

void PagesAhead::Follow(std::uintptr_t end) {
  Parts& parts = *parts_;
  const std::scoped_lock lock(parts.mutex);
  const std::uintptr_t last = std::exchange(parts.end, end);
  if (end <= last) {
    parts.to = std::min(parts.to, PageAbove(end));
    return;
  }
  const std::uintptr_t lowest = end > parts.reach ? PageBelow(end - parts.reach) : 0;
  const std::uintptr_t start = parts.from < parts.to ? std::min(parts.from, PageBelow(last)) : PageBelow(last);
  parts.from = std::max(start, lowest);
  parts.to = PageAbove(end);
  parts.moved.notify_one();
}

bool PagesAhead::IsDone() const {
  const std::scoped_lock lock(parts_->mutex);
  return parts_->from >= parts_->to && !parts_->writing;
}

void KeepHeapReserve(double now) {
  if constexpr (!kHeapIsGlibcs) return;
  static std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // A clock behind the last trim is a new one, as when the main loop starts again.
  static double trimmedAt = now;
  if (now < trimmedAt || now - trimmedAt >= kTrimSeconds) {
    trimmedAt = now;
    TrimHeap();
  }
  AskForReserve();
  // Reads the allocator's note of the end, without a call to the system.
  const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (top == end) return;
  end = top;
  [[clang::no_destroy]] static PagesAhead ahead(kHeapReserve + kTopPad);
  ahead.Follow(top);
}

void TrimHeap() { malloc_trim(kHeapReserve); }

}  // namespace kest
