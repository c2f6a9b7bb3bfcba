/*
 * Tokens share a state that points to up to two parent tokens, forming a tree. Cancelling sets
 * only the source's own flag; IsCancelled finds a cancelled ancestor by walking up, and Register
 * subscribes at each level on the way.
 */
#include "engine/async/cancellation.h"

#include <atomic>

#include "engine/async/observable.h"

namespace kest {

struct CancellationToken::State {
  std::atomic<bool> cancelled = false;
  Subject<> onCancel;
  CancellationToken first;
  CancellationToken second;
};

CancellationToken CancellationToken::Linked(CancellationToken first, CancellationToken second) {
  CancellationToken linked;
  linked.state_ = std::make_shared<State>();
  linked.state_->first = std::move(first);
  linked.state_->second = std::move(second);
  return linked;
}

bool CancellationToken::IsCancelled() const {
  // The recursion ends at default tokens, which have no state.
  return state_ && (state_->cancelled || state_->first.IsCancelled() || state_->second.IsCancelled());
}

void CancellationToken::ThrowIfCancelled() const {
  if (IsCancelled()) throw Cancelled();
}

Disposable CancellationToken::Register(std::function<void()> action) const {
  if (!state_) return {};
  if (IsCancelled()) {
    RunGuarded("a cancellation callback", action);
    return {};
  }
  // Whichever of the three cancels first ends the other two registrations.
  const Disposable registration([] {});
  const auto once = [registration, action = std::move(action)] {
    registration.Dispose();
    action();
  };
  registration.Also(state_->onCancel.Subscribe(once));
  registration.Also(state_->first.Register(once));
  registration.Also(state_->second.Register(once));
  return registration;
}

CancellationSource::CancellationSource(CancellationToken parent)
    : token_(CancellationToken::Linked(std::move(parent), {})) {}

void CancellationSource::Cancel() const {
  const auto state = token_.state_;
  // The exchange lets only the first call notify. The flag is set by then, so callbacks see the
  // token as cancelled.
  if (!state->cancelled.exchange(true)) state->onCancel.OnNext();
}

// The fresh source, linked to the same parent, is in place before the old one is cancelled, so a
// callback that asks for a token gets a new one.
void CancellationSource::Renew() { std::exchange(*this, CancellationSource(token_.state_->first)).Cancel(); }

CancellationToken TokenUntilDestroyed(Owner owner) {
  const CancellationSource source;
  // If the owner is already gone, AddTo disposes at once and the returned token is cancelled from
  // the start.
  Disposable([source] { source.Cancel(); }).AddTo(owner);
  return source.Token();
}

}  // namespace kest
