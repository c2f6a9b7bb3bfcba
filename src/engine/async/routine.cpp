/*
 * Starts, nests and ends routines on top of Strand. Start gives the root frame to a new strand,
 * which resumes and destroys it, while a nested routine borrows its parent's strand. The root
 * promise's destructor settles the task held by the handle.
 */
#include "engine/async/routine.h"

#include "engine/async/main_loop.h"

namespace kest {

void RoutineHandle::Stop() const {
  if (const auto strand = strand_.lock()) strand->Stop();
}

bool RoutineHandle::IsRunning() const {
  const auto strand = strand_.lock();
  return strand && !strand->IsStopped();
}

Routine Routine::promise_type::get_return_object(std::source_location where) {
  source = where.function_name();
  return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
}

std::coroutine_handle<> Routine::promise_type::End::await_suspend(
    std::coroutine_handle<promise_type> frame) const noexcept {
  promise_type& promise = frame.promise();
  // A nested routine leaves its error for await_resume to rethrow in the parent. If the strand was
  // stopped, control goes back to Strand::Resume instead, which then frees the root.
  if (promise.parent) return promise.strand->IsStopped() ? std::noop_coroutine() : promise.parent;

  if (promise.error) ReportException(promise.error, promise.source);
  promise.finished = true;
  // The strand is still running here, so this only marks it; the frame is destroyed once Resume
  // regains control.
  promise.strand->Stop();
  return std::noop_coroutine();
}

Routine::promise_type::~promise_type() {
  if (!end) return;
  if (finished && !error) {
    end->SetResult();
  } else {
    // Routines are stopped in the middle of deactivating and destroying things: no place to run their waiters.
    MainLoop::Post([end = *end] { end.SetCancelled(); });
  }
}

Routine::~Routine() {
  if (frame_) frame_.destroy();
}

RoutineHandle Routine::Start(const std::function<void(const RoutineHandle&)>& beforeRun) && {
  const auto frame = std::exchange(frame_, nullptr);
  const auto strand = std::make_shared<detail::Strand>(frame);
  frame.promise().strand = strand;

  RoutineHandle handle;
  handle.strand_ = strand;
  // Taken before Resume, which may run the routine to its end and free the promise. If beforeRun
  // stops the routine, Resume does nothing.
  handle.end_ = frame.promise().end.emplace().GetTask();
  if (beforeRun) beforeRun(handle);
  strand->Resume(frame);
  return handle;
}

void Routine::await_resume() const {
  if (frame_.promise().error) std::rethrow_exception(frame_.promise().error);
}

}  // namespace kest
