#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/object.h"

namespace kest {

class CompositeDisposable;

// Ends a subscription, a timer or a delayed call. Copies share it, and dropping them ends nothing.
class Disposable {
 public:
  Disposable() = default;
  explicit Disposable(std::function<void()> onDispose);

  // Harmless when repeated.
  void Dispose() const;
  bool IsDisposed() const;
  // Disposes `other` along with this one.
  void Also(Disposable other) const;

  Disposable AddTo(CompositeDisposable& group) const;
  // Disposed when the node or component is destroyed; at once if it already is.
  Disposable AddTo(Owner owner) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A group that disposes its members when it is cleared or goes out of scope.
class CompositeDisposable {
 public:
  CompositeDisposable() = default;
  CompositeDisposable(CompositeDisposable&&) = default;
  ~CompositeDisposable() { Clear(); }

  void Add(Disposable member);
  // The group stays usable.
  void Clear();
  bool IsEmpty() const { return members_.empty(); }

 private:
  std::vector<Disposable> members_;
};

}  // namespace kest
