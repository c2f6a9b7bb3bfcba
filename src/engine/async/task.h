#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace kest {
namespace detail {

// One task, or one routine with the routines nested in it. Everything that resumes a coroutine goes through its
// strand, which is how a stopped one is never woken and a running one is never freed.
class Strand : public std::enable_shared_from_this<Strand> {
 public:
  explicit Strand(std::coroutine_handle<> root);
  ~Strand();

  void Resume(std::coroutine_handle<> frame);
  // Frees the coroutine: at once, or at its next wait if it is running.
  void Stop();
  // The coroutine has ended and freed itself.
  void Release() { root_ = nullptr; }
  bool IsStopped() const { return stopped_ || !root_; }

  static void StopAll();
  static int LiveCount();

 private:
  std::coroutine_handle<> root_;
  int running_ = 0;
  bool stopped_ = false;
};

// What a task's producer and its awaiters share.
class Outcome {
 public:
  // A failure that nobody looked at is logged here.
  ~Outcome();

  bool IsDone() const { return done_; }
  // Wakes the waiters at once. Only the first call counts.
  void Settle(std::exception_ptr error = nullptr);
  void ThrowIfFailed();
  void WhenDone(std::function<void()> action);
  void ResumeWhenDone(std::shared_ptr<Strand> strand, std::coroutine_handle<> frame);

  const char* source = "a task";

 private:
  std::vector<std::function<void()>> waiters_;
  std::exception_ptr error_;
  bool done_ = false;
  bool observed_ = false;
};

template <class T>
struct OutcomeOf : Outcome {
  std::optional<T> value;
};
template <>
struct OutcomeOf<void> : Outcome {};

template <class T>
const Object* AsObject(const T& argument) {
  if constexpr (std::is_convertible_v<const T*, const Object*>) {
    return &argument;
  } else {
    return nullptr;
  }
}

// The part of a task's promise that does not depend on its result.
class TaskFrame {
 public:
  std::suspend_never initial_suspend() const { return {}; }
  std::suspend_never final_suspend() noexcept;
  void unhandled_exception() { error_ = std::current_exception(); }

  std::shared_ptr<Strand> strand;

 protected:
  explicit TaskFrame(const Object* self) : pin_(self) {}
  ~TaskFrame();
  void Begin(std::coroutine_handle<> frame, std::shared_ptr<Outcome> outcome, const char* source);

  std::shared_ptr<Outcome> outcome_;

 private:
  MemoryPin pin_;
  std::exception_ptr error_;
};

template <class T>
struct TaskResult : TaskFrame {
  using TaskFrame::TaskFrame;
  void return_value(T value) { static_cast<OutcomeOf<T>&>(*outcome_).value = std::move(value); }
};
template <>
struct TaskResult<void> : TaskFrame {
  using TaskFrame::TaskFrame;
  void return_void() const {}
};

}  // namespace detail

// The result of work that ends later. A coroutine that returns one starts at once and resumes on the main loop.
// Dropping the task lets it run on; a failure that nobody awaits is logged. When the coroutine is a member of a
// component, that component's memory lasts until it ends. Awaiting a cancelled task throws Cancelled.
template <class T = void>
class Task {
 public:
  struct promise_type : detail::TaskResult<T> {
    promise_type() : detail::TaskResult<T>(nullptr) {}
    template <class First, class... Rest>
    explicit promise_type(const First& first, const Rest&...) : detail::TaskResult<T>(detail::AsObject(first)) {}

    Task get_return_object(std::source_location where = std::source_location::current()) {
      auto outcome = std::make_shared<detail::OutcomeOf<T>>();
      this->Begin(std::coroutine_handle<promise_type>::from_promise(*this), outcome, where.function_name());
      return Task(std::move(outcome));
    }
  };

  // A task that has already ended. Only a Task<> may be awaited in that state.
  Task() = default;
  explicit Task(std::shared_ptr<detail::OutcomeOf<T>> outcome) : outcome_(std::move(outcome)) {}

  bool IsDone() const { return !outcome_ || outcome_->IsDone(); }
  // The result of an ended task; throws its failure.
  T Get() const {
    if (outcome_) outcome_->ThrowIfFailed();
    if constexpr (!std::is_void_v<T>) {
      if (!outcome_) ThrowNull(typeid(Task));
      return *outcome_->value;
    }
  }
  // Runs `action` when the task ends, however it ends.
  void WhenDone(std::function<void()> action) const { outcome_ ? outcome_->WhenDone(std::move(action)) : action(); }

  bool await_ready() const { return IsDone(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> frame) const {
    outcome_->ResumeWhenDone(frame.promise().strand, frame);
  }
  T await_resume() const { return Get(); }

  // Awaits the task and moves its result out instead of copying it, which matters for a big one such as a download.
  // Only for a task that nobody else awaits or reads.
  struct Taking {
    bool await_ready() const { return task.await_ready(); }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> frame) const {
      task.await_suspend(frame);
    }
    T await_resume() const {
      if (!task.outcome_) ThrowNull(typeid(Task));
      task.outcome_->ThrowIfFailed();
      return std::move(*task.outcome_->value);
    }

    Task task;
  };
  Taking Taken() && { return {std::move(*this)}; }

 private:
  std::shared_ptr<detail::OutcomeOf<T>> outcome_;
};

// A task that is ended by hand, on the main thread. Copies share it; only the first ending counts, and it resumes
// the waiters before returning.
template <class T = void>
class CompletionSource {
 public:
  Task<T> GetTask() const { return Task<T>(outcome_); }
  bool IsDone() const { return outcome_->IsDone(); }

  void SetResult() const
    requires std::is_void_v<T>
  {
    SetException(nullptr);
  }
  template <class U = T>
  void SetResult(U&& value) const {
    if (IsDone()) return;
    outcome_->value = std::forward<U>(value);
    SetException(nullptr);
  }
  void SetException(std::exception_ptr error) const { std::shared_ptr(outcome_)->Settle(std::move(error)); }
  void SetCancelled() const { SetException(std::make_exception_ptr(Cancelled())); }

 private:
  std::shared_ptr<detail::OutcomeOf<T>> outcome_ = std::make_shared<detail::OutcomeOf<T>>();
};

// Ends when all have, then throws the first failure among them.
Task<> WhenAll(std::vector<Task<>> tasks);
// Ends with the index of the first to end.
Task<int> WhenAny(std::vector<Task<>> tasks);

// Tasks and routines that have not ended.
inline int LiveTaskCount() { return detail::Strand::LiveCount(); }

}  // namespace kest
