/*
 * Carries values as untyped pointers from a Broadcaster through the steps made by Relay to a
 * listener. Each subscription is a Sink whose lifetime can be ended from either side: Also passes
 * the end upstream, DownstreamEnd passes it downstream. Nothing here is locked, so streams belong
 * to one thread.
 */
#include "engine/async/observable.h"

#include <vector>

namespace kest {
namespace {

int liveSinks = 0;

}  // namespace

struct Sink::Listeners {
  struct Callbacks {
    Listener onNext;
    std::function<void()> onCompleted;
  };

  // Shared, so that a listener may dispose its own subscription while it runs.
  std::shared_ptr<Callbacks> callbacks;
};

Sink::Sink(Listener onNext, std::function<void()> onCompleted)
    : listeners_(std::make_shared<Listeners>(
          std::make_shared<Listeners::Callbacks>(std::move(onNext), std::move(onCompleted)))),
      lifetime_([listeners = std::weak_ptr(listeners_)] {
        // Runs when the lifetime ends and balances the increment in the constructor. The pointer
        // is weak so that this clean-up does not itself keep the callbacks and their captures
        // alive.
        --liveSinks;
        if (const auto alive = listeners.lock()) alive->callbacks.reset();
      }) {
  ++liveSinks;
}

void Sink::Next(const void* value) const {
  if (const auto callbacks = listeners_->callbacks) RunGuarded("a listener", [&] { callbacks->onNext(value); });
}

void Sink::Complete() const {
  // Taken before Dispose, which resets the shared pointer. Disposing first means that onCompleted
  // cannot be reached twice, even if it calls Complete again.
  const auto callbacks = listeners_->callbacks;
  lifetime_.Dispose();
  if (callbacks && callbacks->onCompleted) RunGuarded("a listener", callbacks->onCompleted);
}

int Sink::LiveCount() { return liveSinks; }

namespace {

// Kept with what a source holds of a subscription upstream. A source that drops it, or ends it without completing, as a
// destroyed subject does, ends the subscription downstream too, which would otherwise stay live with nothing to hear.
struct DownstreamEnd {
  Disposable downstream;
  ~DownstreamEnd() { downstream.Dispose(); }
};

}  // namespace

void Relay(const StreamSource& source, const Sink& sink, Sink::Listener onNext) {
  const Sink upstream(std::move(onNext),
                      [sink, end = std::make_shared<const DownstreamEnd>(sink.Lifetime())] { sink.Complete(); });
  // Linked before the source runs, because a source may yield at once. With Take(1) the first
  // value completes the sink, and this link is what ends the upstream subscription.
  sink.Lifetime().Also(upstream.Lifetime());
  source(upstream);
}

StreamSource MergeSources(StreamSource first, StreamSource second) {
  return [first, second](const Sink& sink) {
    const auto running = std::make_shared<int>(2);
    // Shared by both upstream sinks, so it goes only when neither holds it. If one source
    // completes, running drops from 2 to 1; if the other is then dropped without completing, this
    // disposes the sink and no completion is sent.
    const auto end = std::make_shared<const DownstreamEnd>(sink.Lifetime());
    for (const StreamSource* source : {&first, &second}) {
      const Sink upstream([sink, end](const void* value) { sink.Next(value); },
                          [sink, running] {
                            if (--*running == 0) sink.Complete();
                          });
      sink.Lifetime().Also(upstream.Lifetime());
      (*source)(upstream);
    }
  };
}

Disposable SubscribeTo(const StreamSource& source, Owner owner, Sink::Listener onNext,
                       std::function<void()> onCompleted) {
  const Sink sink(std::move(onNext), std::move(onCompleted));
  // The owner is attached before the source is run, so a lifetime that this already ends never
  // reaches the source.
  if (owner.id.IsSet()) sink.Lifetime().AddTo(owner);
  if (!sink.Lifetime().IsDisposed()) source(sink);
  return sink.Lifetime();
}

struct Broadcaster::State {
  std::vector<Sink> sinks;
  int firing = 0;
  bool completed = false;
  // Set when the broadcaster is destroyed. A firing in progress may still hold the state, so an
  // expired weak pointer alone would not tell a new subscriber that the subject is gone.
  bool orphaned = false;

  void Sweep() {
    // Erasing during a firing would shift the indexes that ForEach is walking, so disposed sinks
    // stay until the outermost one ends.
    if (firing == 0) std::erase_if(sinks, [](const Sink& sink) { return sink.Lifetime().IsDisposed(); });
  }

  // Those who subscribe meanwhile wait for the next time.
  template <class Action>
  void ForEach(Action action) {
    ++firing;
    // The sink is copied because a subscription made by the action can reallocate the vector. With
    // 3 sinks, a fourth added meanwhile lands at index 3 and is not reached.
    for (std::size_t i = 0, count = sinks.size(); i < count; ++i) action(Sink(sinks[i]));
    --firing;
    Sweep();
  }
};

Broadcaster::~Broadcaster() {
  if (state_) state_->orphaned = true;
  Clear();
}

StreamSource Broadcaster::Source(const void* current) const {
  if (!state_) state_ = std::make_shared<State>();
  return [weak = std::weak_ptr(state_), current](const Sink& sink) {
    const auto state = weak.lock();
    // Checked before current is read, since that is a bare pointer into the subject's owner, such
    // as the value of a ReactiveProperty.
    if (!state || state->orphaned) return sink.Lifetime().Dispose();
    if (state->completed) return sink.Complete();
    state->Sweep();
    state->sinks.push_back(sink);
    if (current) sink.Next(current);
  };
}

void Broadcaster::Next(const void* value) const {
  // The local copy keeps the state alive if a listener destroys the broadcaster.
  if (const auto state = state_) state->ForEach([value](const Sink& sink) { sink.Next(value); });
}

void Broadcaster::Complete() const {
  // Made even without subscribers, so that the completion is remembered and later ones are
  // completed at once.
  if (!state_) state_ = std::make_shared<State>();
  const auto state = state_;
  state->completed = true;
  state->ForEach([](const Sink& sink) { sink.Complete(); });
}

void Broadcaster::Clear() {
  if (const auto state = state_) state->ForEach([](const Sink& sink) { sink.Lifetime().Dispose(); });
}

bool Broadcaster::HasListeners() const {
  if (!state_) return false;
  state_->Sweep();
  return !state_->sinks.empty();
}

}  // namespace kest
