#pragma once

#include <functional>

#include "engine/async/cancellation.h"
#include "engine/async/observable.h"
#include "engine/async/task.h"

namespace kest {

// Waits for tasks and routines alike. All but EndOfFrame last until the next frame at least, even for 0 seconds.
// A cancelled one ends on the next frame, throwing Cancelled.
Task<> NextFrame(CancellationToken token = {});
Task<> EndOfFrame(CancellationToken token = {});
Task<> Delay(double seconds, CancellationToken token = {});
Task<> DelayRealTime(double seconds, CancellationToken token = {});
// Ends at once when the condition already holds; else it is tested every frame.
Task<> WaitUntil(std::function<bool()> condition, CancellationToken token = {});

// Runs `action` after scaled seconds, unless it is disposed or its owner destroyed first.
Disposable CallAfter(Owner owner, double seconds, std::function<void()> action);

// Streams on scaled time: one value and then completion, and a value every period.
Observable<> Timer(double seconds);
Observable<> Interval(double seconds);

// The next value of a stream. Cancelled when the stream ends without one.
template <class T>
Task<T> FirstValue(const Observable<T>& stream) {
  const CompletionSource<T> first;
  stream.First().Subscribe([first](const T& value) { first.SetResult(value); }).Also(Disposable([first] {
    first.SetCancelled();
  }));
  return first.GetTask();
}

namespace detail {
void RunFrameWaits();
void RunEndOfFrameWaits();
void DropWaits();
}  // namespace detail

}  // namespace kest
