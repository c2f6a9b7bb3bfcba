#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/async/task.h"

namespace kest {
namespace detail {
Task<> RunJob(std::function<void()> job);
// Waits for the jobs that are running and drops the rest.
void StopWorkers();
}  // namespace detail

// Runs `job` on a worker thread; its result or exception comes back on the main loop.
// The job must own what it uses, and touch no node, component, subject or task.
template <class Job, class Result = std::invoke_result_t<Job>>
Task<Result> RunOnWorker(Job job) {
  if constexpr (std::is_void_v<Result>) {
    co_await detail::RunJob(std::move(job));
  } else {
    std::optional<Result> result;
    co_await detail::RunJob([&] { result = job(); });
    co_return std::move(*result);
  }
}

}  // namespace kest
