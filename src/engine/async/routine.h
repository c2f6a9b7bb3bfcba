#pragma once

#include <coroutine>
#include <memory>
#include <source_location>

#include "engine/async/task.h"

namespace kest {

// A started routine. Copies share it; the default one names nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;

  // Safe from inside the routine itself, which then runs on to its next wait.
  void Stop() const;
  bool IsRunning() const;
  // Ends with the routine, and is cancelled if that is stopped.
  Task<> AsTask() const { return end_; }

 private:
  friend class Routine;
  std::weak_ptr<detail::Strand> strand_;
  Task<> end_;
};

// A coroutine that can be stopped at any wait. It does nothing until it is given to Component::StartRoutine, or is
// awaited: by a routine, it runs nested and stops with it; by a task, it runs on its own. It may await tasks.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    struct End {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> frame) const noexcept;
      void await_resume() const noexcept {}
    };

    promise_type() : pin(nullptr) {}
    template <class First, class... Rest>
    explicit promise_type(const First& first, const Rest&...) : pin(detail::AsObject(first)) {}
    ~promise_type();

    Routine get_return_object(std::source_location where = std::source_location::current());
    std::suspend_always initial_suspend() const { return {}; }
    End final_suspend() const noexcept { return {}; }
    void return_void() const {}
    void unhandled_exception() { error = std::current_exception(); }

    MemoryPin pin;
    std::shared_ptr<detail::Strand> strand;
    std::coroutine_handle<> parent;
    std::optional<CompletionSource<>> end;
    std::exception_ptr error;
    const char* source = "";
    bool finished = false;
  };

  Routine(Routine&& other) : frame_(std::exchange(other.frame_, nullptr)) {}
  ~Routine();

  // Runs it up to its first wait, belonging to nobody. `beforeRun` hears of it first.
  RoutineHandle Start(const std::function<void(const RoutineHandle&)>& beforeRun = {}) &&;

  bool await_ready() const { return false; }
  template <class Promise>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) {
    frame_.promise().strand = parent.promise().strand;
    frame_.promise().parent = parent;
    return frame_;
  }
  void await_resume() const;

 private:
  explicit Routine(std::coroutine_handle<promise_type> frame) : frame_(frame) {}

  std::coroutine_handle<promise_type> frame_;
};

}  // namespace kest
