#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/async/disposable.h"

namespace kest {

// The value of a stream that only says "now".
struct Unit {
  bool operator==(const Unit&) const = default;
};

// The receiving end of one subscription, with the value's type erased so that streams cost little to compile.
// It falls silent once disposed or completed, and a listener that throws is logged and stays subscribed.
class Sink {
 public:
  using Listener = std::function<void(const void* value)>;

  Sink(Listener onNext, std::function<void()> onCompleted);

  void Next(const void* value) const;
  void Complete() const;
  // Disposing it ends the subscription; a source attaches its own clean-up with Also().
  const Disposable& Lifetime() const { return lifetime_; }

  static int LiveCount();

 private:
  struct Listeners;
  std::shared_ptr<Listeners> listeners_;
  Disposable lifetime_;
};

using StreamSource = std::function<void(const Sink&)>;

// Subscribes `sink` to `source` through `onNext`, which decides what to pass on.
void Relay(const StreamSource& source, const Sink& sink, Sink::Listener onNext);
StreamSource MergeSources(StreamSource first, StreamSource second);
Disposable SubscribeTo(const StreamSource& source, Owner owner, Sink::Listener onNext,
                       std::function<void()> onCompleted);

// A stream of values. A listener takes the value, or nothing.
template <class T = Unit>
class Observable {
 public:
  explicit Observable(StreamSource source) : source_(std::move(source)) {}

  // Yields the value at once and completes.
  static Observable Return(T value = {}) {
    return Observable([value](const Sink& sink) {
      sink.Next(&value);
      sink.Complete();
    });
  }

  // Ends by itself when `owner` is destroyed.
  template <class Listener>
  Disposable Subscribe(Owner owner, Listener listener, std::function<void()> onCompleted = {}) const {
    const auto onNext = [listener](const void* value) mutable {
      if constexpr (std::is_invocable_v<Listener, const T&>) {
        listener(ValueAt(value));
      } else {
        listener();
      }
    };
    return SubscribeTo(source_, owner, onNext, std::move(onCompleted));
  }
  // For listeners that capture no node or component.
  template <class Listener>
  Disposable Subscribe(Listener listener) const {
    return Subscribe(Owner(), std::move(listener));
  }

  Observable Where(std::function<bool(const T&)> passes) const {
    return Through<T>([passes](const Sink& sink, const T& value) {
      if (passes(value)) sink.Next(&value);
    });
  }
  template <class Map, class U = std::decay_t<std::invoke_result_t<Map, const T&>>>
  Observable<U> Select(Map map) const {
    return Through<U>([map](const Sink& sink, const T& value) {
      const U mapped = map(value);
      sink.Next(&mapped);
    });
  }
  Observable Skip(int count) const {
    return Through<T>([count](const Sink& sink, const T& value) mutable {
      if (count == 0) return sink.Next(&value);
      --count;
    });
  }
  Observable Take(int count) const {
    return Through<T>([count](const Sink& sink, const T& value) mutable {
      if (count-- > 0) sink.Next(&value);
      if (count <= 0) sink.Complete();
    });
  }
  Observable First() const { return Take(1); }
  Observable TakeWhile(std::function<bool(const T&)> passes) const {
    return Through<T>(
        [passes](const Sink& sink, const T& value) { passes(value) ? sink.Next(&value) : sink.Complete(); });
  }
  Observable StartWith(T first) const {
    return Observable([source = source_, first](const Sink& sink) {
      sink.Next(&first);
      source(sink);
    });
  }
  // Yields the values of both, and completes when both have.
  Observable Merge(const Observable& other) const { return Observable(MergeSources(source_, other.source_)); }
  Observable<Unit> AsUnit() const {
    return Select([](const T&) { return Unit{}; });
  }

 private:
  static const T& ValueAt(const void* value) { return *static_cast<const T*>(value); }

  // Every subscription gets its own copy of `step`.
  template <class U, class Step>
  Observable<U> Through(Step step) const {
    return Observable<U>([source = source_, step](const Sink& sink) {
      Relay(source, sink, [sink, step = step](const void* value) mutable { step(sink, ValueAt(value)); });
    });
  }

  StreamSource source_;
};

// The subscribers of a subject. Any of them may come, go or destroy the subject while it fires.
class Broadcaster {
 public:
  Broadcaster() = default;
  Broadcaster(const Broadcaster&) = delete;
  Broadcaster& operator=(const Broadcaster&) = delete;
  ~Broadcaster();

  // A new subscriber first hears `*current`, when that is given.
  StreamSource Source(const void* current = nullptr) const;
  void Next(const void* value) const;
  void Complete() const;
  // Drops every subscriber without completing it.
  void Clear();
  bool HasListeners() const;

 private:
  struct State;
  mutable std::shared_ptr<State> state_;
};

// An event.
template <class T = Unit>
class Subject {
 public:
  // By value, since a listener may destroy whatever the argument came from.
  void OnNext(T value = {}) const { broadcaster_.Next(&value); }
  void OnCompleted() const { broadcaster_.Complete(); }
  void Clear() { broadcaster_.Clear(); }
  bool HasListeners() const { return broadcaster_.HasListeners(); }

  Observable<T> AsObservable() const { return Observable<T>(broadcaster_.Source()); }
  template <class... Args>
  Disposable Subscribe(Args&&... args) const {
    return AsObservable().Subscribe(std::forward<Args>(args)...);
  }

 private:
  Broadcaster broadcaster_;
};

// A value that tells its subscribers when it changes, and tells a new one what it is now.
template <class T>
class ReactiveProperty {
 public:
  ReactiveProperty() = default;
  explicit ReactiveProperty(T value) : value_(std::move(value)) {}

  const T& Value() const { return value_; }
  // Silent when the value is equal.
  void Set(T value) {
    if (!(value_ == value)) SetAndNotify(std::move(value));
  }
  void SetAndNotify(T value) {
    value_ = value;
    broadcaster_.Next(&value);
  }

  Observable<T> AsObservable() const { return Observable<T>(broadcaster_.Source(&value_)); }
  template <class... Args>
  Disposable Subscribe(Args&&... args) const {
    return AsObservable().Subscribe(std::forward<Args>(args)...);
  }

 private:
  T value_{};
  Broadcaster broadcaster_;
};

}  // namespace kest
