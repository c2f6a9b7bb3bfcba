// What the game holds in memory once it has been played a while: the driver, with its own local server, from the
// launch through the login, the hunt and five minutes of play. Run it alone, since the peak is the process's.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include "bench_day.h"
#include "memory.h"
#include "tools/driver/driver.h"

namespace kest {
namespace {

constexpr double kPlaySeconds = 300;
constexpr double kKilobytesPerMegabyte = 1024;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / kKilobytesPerMegabyte;
}

// What the heap holds in use now, large blocks of their own included: steadier than the resident pages, which count
// what the allocator keeps free and whichever pages of the libraries happen to be mapped.
double HeapMegabytes() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / (kKilobytesPerMegabyte * kKilobytesPerMegabyte);
}

void Footprint(benchmark::State& state) {
  bench::StartOnTheBenchDay();
  for (auto _ : state) {
    Driver driver({.demo = true});
    driver.Login();
    driver.Tap("OnBtnBattle");
    driver.Step(kPlaySeconds);
    state.counters["peakMB"] = PeakMegabytes();
    state.counters["residentMB"] = bench::ResidentMegabytes();
    state.counters["heapMB"] = HeapMegabytes();
  }
}
BENCHMARK(Footprint)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kest
