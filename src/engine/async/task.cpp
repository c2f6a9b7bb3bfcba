/*
 * Holds the machinery under tasks and routines. A Strand decides when a coroutine may be resumed
 * or freed, and an Outcome keeps a task's ending and its waiters. When a task ends, final_suspend
 * settles the Outcome, which wakes each waiting coroutine through that coroutine's own strand.
 */
#include "engine/async/task.h"

#include <unordered_set>

namespace kest {
namespace detail {
namespace {

[[clang::no_destroy]] std::unordered_set<Strand*> strands;

}  // namespace

Strand::Strand(std::coroutine_handle<> root) : root_(root) { strands.insert(this); }

Strand::~Strand() { strands.erase(this); }

void Strand::Resume(std::coroutine_handle<> frame) {
  if (IsStopped()) return;
  // The frame can drop the last other reference to this strand while it runs, and the members are
  // still needed afterwards.
  const auto self = shared_from_this();
  ++running_;
  frame.resume();
  --running_;
  if (stopped_) Stop();
}

void Strand::Stop() {
  stopped_ = true;
  if (running_ > 0 || !root_) return;
  const auto self = shared_from_this();
  // Cleared before destroying, so that a destructor in the frame that calls Stop again finds
  // nothing to free.
  std::exchange(root_, nullptr).destroy();
}

void Strand::StopAll() {
  // Collected first, because stopping a strand can erase it from the set being walked.
  std::vector<std::shared_ptr<Strand>> all;
  for (Strand* strand : strands) all.push_back(strand->shared_from_this());
  for (const auto& strand : all) strand->Stop();
}

int Strand::LiveCount() {
  return static_cast<int>(std::ranges::count_if(strands, [](const Strand* strand) { return !strand->IsStopped(); }));
}

Outcome::~Outcome() {
  if (error_ && !observed_) ReportException(error_, source);
}

void Outcome::Settle(std::exception_ptr error) {
  // Marked done before the waiters run, so one that calls WhenDone is served at once. The caller
  // must keep the outcome alive throughout, since source is read for each waiter.
  if (std::exchange(done_, true)) return;
  error_ = std::move(error);
  for (const auto& waiter : std::exchange(waiters_, {})) RunGuarded(source, waiter);
}

void Outcome::ThrowIfFailed() {
  if (!done_) throw std::logic_error("the task has not ended");
  observed_ = true;
  if (error_) std::rethrow_exception(error_);
}

void Outcome::WhenDone(std::function<void()> action) {
  if (done_) return action();
  waiters_.push_back(std::move(action));
}

void Outcome::ResumeWhenDone(std::shared_ptr<Strand> strand, std::coroutine_handle<> frame) {
  waiters_.push_back([strand = std::move(strand), frame] { strand->Resume(frame); });
}

void TaskFrame::Begin(std::coroutine_handle<> frame, std::shared_ptr<Outcome> outcome, const char* source) {
  strand = std::make_shared<Strand>(frame);
  outcome_ = std::move(outcome);
  outcome_->source = source;
}

std::suspend_never TaskFrame::final_suspend() noexcept {
  // The frame frees itself after this function, so the strand must let go before a waiter can call
  // Stop.
  strand->Release();
  outcome_->Settle(std::move(error_));
  return {};
}

TaskFrame::~TaskFrame() = default;

}  // namespace detail

Task<> WhenAll(std::vector<Task<>> tasks) {
  std::exception_ptr firstFailure;
  for (const Task<>& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      // First in list order, not in time: if task 2 fails before task 0 does, the failure of task
      // 0 is thrown.
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

Task<int> WhenAny(std::vector<Task<>> tasks) {
  const CompletionSource<int> first;
  // Later endings are ignored by SetResult; if tasks 0 and 1 have both ended already, 0 wins. The
  // list needs at least one task, as nothing else settles first.
  for (int i = 0; i < tasks.size(); ++i) tasks[i].WhenDone([first, i] { first.SetResult(i); });
  const int index = co_await first.GetTask();
  tasks[index].Get();
  co_return index;
}

}  // namespace kest
