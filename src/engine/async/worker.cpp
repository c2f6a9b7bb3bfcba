#include "engine/async/worker.h"

#include <malloc.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/async/main_loop.h"

namespace kest::detail {
namespace {

constexpr int kWorkerCount = 4;
// Left alone, glibc gives each worker an arena of its own, which keeps what the worker freed: some 25 MB after the
// bundles that workers read. Even a second arena held 2.5 to 8 MB, a third of it freed blocks, for whichever threads
// the timing of their first allocation gave it; in the main one, the main thread reuses what the workers free.
constexpr int kMostArenas = 1;

[[maybe_unused]] const bool kArenasCapped = mallopt(M_ARENA_MAX, kMostArenas) == 1;

struct Job {
  std::function<void()> run;
  CompletionSource<> done;
  std::exception_ptr error;
  BackgroundWork pending;
};

class Pool {
 public:
  Pool() {
    for (int i = 0; i < kWorkerCount; ++i) threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
  }

  void Add(std::shared_ptr<Job> job) {
    const std::scoped_lock lock(mutex_);
    queue_.push_back(std::move(job));
    added_.notify_one();
  }

 private:
  void Work(const std::stop_token& stop) {
    while (std::shared_ptr<Job> job = Take(stop)) {
      try {
        job->run();
      } catch (...) {
        job->error = std::current_exception();
      }
      // The job moves along, so that what it captured is also destroyed on the main thread.
      MainLoop::Post([job = std::move(job)] { job->done.SetException(job->error); });
    }
  }

  std::shared_ptr<Job> Take(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    added_.wait(lock, stop, [this] { return !queue_.empty(); });
    if (stop.stop_requested()) return nullptr;
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    return job;
  }

  std::mutex mutex_;
  std::condition_variable_any added_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::jthread> threads_;
};

std::optional<Pool> pool;

}  // namespace

Task<> RunJob(std::function<void()> run) {
  if (!pool) pool.emplace();
  auto job = std::make_shared<Job>(std::move(run));
  Task<> task = job->done.GetTask();
  pool->Add(std::move(job));
  return task;
}

void StopWorkers() { pool.reset(); }

}  // namespace kest::detail
