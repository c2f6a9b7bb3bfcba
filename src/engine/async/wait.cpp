/*
 * Every wait and timed stream here becomes a poll, a function that RunPolls calls once a frame
 * until it returns true. Waits hold their outcome weakly and settle it from inside the poll, while
 * Ticks pushes values to a sink instead. Two lists separate the polls run by RunFrameWaits from
 * those run by RunEndOfFrameWaits. Nothing here locks, so adding and running must happen on one
 * thread.
 */
#include "engine/async/wait.h"

#include <vector>

#include "engine/async/clock.h"

namespace kest {
namespace {

// Frame times are sums of fractions; a wait must not overshoot a whole frame for their rounding.
constexpr double kTimeSlack = 1e-6;

// Runs once a frame, from the frame after it was added, until it returns true.
struct Poll {
  std::int64_t addedInFrame;
  std::function<bool()> step;
};

[[clang::no_destroy]] std::vector<Poll> framePolls;
[[clang::no_destroy]] std::vector<Poll> endOfFramePolls;

void AddPoll(std::function<bool()> step) { framePolls.push_back({Clock::FrameCount(), std::move(step)}); }

void RunPolls(std::vector<Poll>& polls) {
  // The count is taken before the pass, so a poll added by a step waits for the next one.
  // End-of-frame polls depend on this, as their frame of -1 does not hold them back.
  for (std::size_t i = 0, count = polls.size(); i < count; ++i) {
    if (polls[i].addedInFrame == Clock::FrameCount()) continue;
    // Taken out while it runs, since it may add to the list.
    std::function<bool()> step = std::exchange(polls[i].step, nullptr);
    // Indexed afresh, because the step may have made the vector reallocate.
    if (!step()) polls[i].step = std::move(step);
  }
  std::erase_if(polls, [](const Poll& poll) { return !poll.step; });
}

// The wait is dropped when nobody holds its task any more, as when its routine is stopped.
Task<> WaitIn(std::vector<Poll>& polls, std::int64_t frame, std::function<bool()> isOver, CancellationToken token) {
  const auto outcome = std::make_shared<detail::OutcomeOf<void>>();
  polls.push_back({frame, [weak = std::weak_ptr(outcome), isOver = std::move(isOver), token = std::move(token)] {
                     const auto waiting = weak.lock();
                     if (!waiting) return true;
                     std::exception_ptr error;
                     try {
                       // Tested before the condition, so a cancelled wait throws even if its
                       // condition holds by now. What the condition throws ends up in the task
                       // too.
                       token.ThrowIfCancelled();
                       if (isOver && !isOver()) return false;
                     } catch (...) {
                       error = std::current_exception();
                     }
                     waiting->Settle(error);
                     return true;
                   }});
  return Task<>(outcome);
}

Task<> Wait(std::function<bool()> isOver, CancellationToken token) {
  return WaitIn(framePolls, Clock::FrameCount(), std::move(isOver), std::move(token));
}

Observable<> Ticks(double seconds, bool repeats) {
  return Observable<>([seconds, repeats](const Sink& sink) {
    // The first due time counts from the subscription, not from the call that made the stream.
    AddPoll([sink, seconds, repeats, due = Clock::Time() + seconds]() mutable {
      if (Clock::Time() + kTimeSlack >= due) {
        // Counting from the old due time keeps a period from drifting, and the maximum stops
        // missed ones from piling up. With a period of 1, due at 5 and a clock at 8.5, one value
        // is sent and the next is due at 8.5, not 6.
        due = std::max(due + seconds, Clock::Time());
        const Unit unit;
        sink.Next(&unit);
        if (!repeats) sink.Complete();
      }
      return sink.Lifetime().IsDisposed();
    });
  });
}

}  // namespace

Task<> NextFrame(CancellationToken token) { return Wait(nullptr, std::move(token)); }

Task<> EndOfFrame(CancellationToken token) { return WaitIn(endOfFramePolls, -1, nullptr, std::move(token)); }

Task<> Delay(double seconds, CancellationToken token) {
  return Wait([due = Clock::Time() + seconds] { return Clock::Time() + kTimeSlack >= due; }, std::move(token));
}

Task<> DelayRealTime(double seconds, CancellationToken token) {
  return Wait([due = Clock::RealTime() + seconds] { return Clock::RealTime() + kTimeSlack >= due; }, std::move(token));
}

Task<> WaitUntil(std::function<bool()> condition, CancellationToken token) {
  // Called directly, so an exception from this first test reaches the caller rather than the task.
  if (!token.IsCancelled() && condition()) return {};
  return Wait(std::move(condition), std::move(token));
}

Disposable CallAfter(Owner owner, double seconds, std::function<void()> action) {
  return Timer(seconds).Subscribe(owner, std::move(action));
}

Observable<> Timer(double seconds) { return Ticks(seconds, false); }
Observable<> Interval(double seconds) { return Ticks(seconds, true); }

void detail::RunFrameWaits() { RunPolls(framePolls); }
void detail::RunEndOfFrameWaits() { RunPolls(endOfFramePolls); }

void detail::DropWaits() {
  // The list is already empty when the old polls are destroyed, so destructors of what they
  // captured cannot disturb it midway.
  std::exchange(framePolls, {});
  std::exchange(endOfFramePolls, {});
}

}  // namespace kest
