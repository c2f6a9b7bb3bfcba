// What the heap keeps resident beyond what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kest {

// Writes the pages at the end of a range as the end moves up, on a thread of its own, so that the thread that takes
// them later finds them resident instead of faulting them in one by one. Only the last `reach` bytes below the end
// are written: what lies lower was written by whatever made the range grow. The pages' contents stay as they are.
class PagesAhead {
 public:
  explicit PagesAhead(std::size_t reach);
  ~PagesAhead();

  // A lower end than the last is taken as it is: the pages above it are gone.
  void Follow(std::uintptr_t end);
  // Whether every page followed so far has been written.
  bool IsDone() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// A window's first opening takes up to a megabyte or so of the heap beyond anything the process held before, in the
// frame of the tap and again when the server's answer fills it. The heap's top keeps this much free, its pages written
// ahead while the player is elsewhere, and trimming it keeps them.
constexpr std::size_t kHeapReserve = std::size_t{1280} << 10;

// Pages freed within the heap stay resident until trimmed, and whatever allocates and frees afterwards touches more
// of them over time: an idle lobby's heap held up to a megabyte more each minute with as much in use. The heap is
// trimmed this often, besides when pictures leave the GPU.
constexpr double kTrimSeconds = 30;

// Once a frame, from the main loop, with the seconds of a clock that the time scale does not change.
void KeepHeapReserve(double now);
// Hands the heap's free pages back to the system, all but the reserve at its top.
void TrimHeap();

}  // namespace kest
