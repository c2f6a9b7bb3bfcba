/*
 * Runs the tasks through a limited number of slots that share one reference-counted batch, which
 * therefore outlives the call while slots still run. With 3 slots and 5 tasks, the first slot to
 * end its task takes the fourth.
 */
#include "assets/downloader/task_throttle.h"

#include "engine/base/ref.h"

namespace kest::FileDownloader::TaskThrottle {
namespace {

struct Batch {
  std::vector<std::function<Task<>()>> starters;
  std::size_t startedCount = 0;
  std::size_t completeCount = 0;
  CompletionSource<> whenComplete;
};

// One slot: it takes the next task whenever its last has ended.
Task<> RunTasks(Ref<Batch> batch) {
  while (batch->startedCount < batch->starters.size()) {
    try {
      // The index moves on before the await, so no other slot takes the same task.
      co_await batch->starters[batch->startedCount++]();
    } catch (...) {
      batch->whenComplete.SetException(std::current_exception());
    }
    if (++batch->completeCount == batch->starters.size()) batch->whenComplete.SetResult();
  }
}

}  // namespace

Task<> WhenAllThrottled(int throttleRunCount, std::vector<std::function<Task<>()>> starters) {
  // Without starters no slot would ever complete the source below.
  if (starters.empty()) return {};
  const std::size_t slots = throttleRunCount < 1 ? starters.size() : throttleRunCount;
  const Ref<Batch> batch = Share(Batch{std::move(starters)});
  for (std::size_t slot = 0; slot < std::min(slots, batch->starters.size()); ++slot) RunTasks(batch);
  return batch->whenComplete.GetTask();
}

}  // namespace kest::FileDownloader::TaskThrottle
