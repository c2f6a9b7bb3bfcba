#pragma once

#include <functional>
#include <memory>

#include "engine/async/disposable.h"

namespace kest {

// Says that work is no longer wanted. The default token is never cancelled.
// IsCancelled and ThrowIfCancelled are safe on any thread; the rest belongs to the main one.
class CancellationToken {
 public:
  CancellationToken() = default;

  // Cancelled as soon as either is.
  static CancellationToken Linked(CancellationToken first, CancellationToken second);

  bool IsCancelled() const;
  void ThrowIfCancelled() const;
  // Runs `action` on cancellation; at once when that has already happened.
  Disposable Register(std::function<void()> action) const;

 private:
  friend class CancellationSource;
  struct State;
  std::shared_ptr<State> state_;
};

class CancellationSource {
 public:
  // Its token is also cancelled with `parent`.
  explicit CancellationSource(CancellationToken parent);
  CancellationSource() : CancellationSource(CancellationToken()) {}

  CancellationToken Token() const { return token_; }
  bool IsCancelled() const { return token_.IsCancelled(); }
  void Cancel() const;
  // Cancels the tokens handed out so far and starts afresh.
  void Renew();

 private:
  CancellationToken token_;
};

// Cancelled when the node or component is destroyed.
CancellationToken TokenUntilDestroyed(Owner owner);

}  // namespace kest
