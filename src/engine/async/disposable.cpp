/*
 * Copies of a Disposable share one state, holding an action and other disposables that end with
 * it. Dispose runs the action first and then the others, once for all copies.
 */
#include "engine/async/disposable.h"

#include <utility>

namespace kest {

struct Disposable::State {
  std::function<void()> onDispose;
  std::vector<Disposable> others;
  bool disposed = false;
};

Disposable::Disposable(std::function<void()> onDispose) : state_(std::make_shared<State>(std::move(onDispose))) {}

void Disposable::Dispose() const {
  if (IsDisposed()) return;
  // The contents are moved out and the state marked before anything runs, so an action that
  // disposes its own handle returns at once instead of recursing.
  const State ending = std::exchange(*state_, State{.disposed = true});
  if (ending.onDispose) RunGuarded("a disposable", ending.onDispose);
  for (const Disposable& other : ending.others) other.Dispose();
}

bool Disposable::IsDisposed() const { return !state_ || state_->disposed; }

void Disposable::Also(Disposable other) const {
  // Nothing would dispose `other` later, so it ends now.
  if (IsDisposed()) return other.Dispose();
  state_->others.push_back(std::move(other));
}

Disposable Disposable::AddTo(CompositeDisposable& group) const {
  group.Add(*this);
  return *this;
}

Disposable Disposable::AddTo(Owner owner) const {
  if (Object* object = owner.id.Find()) {
    object->UntilDestroyed().Add(*this);
  } else {
    Dispose();
  }
  return *this;
}

void CompositeDisposable::Add(Disposable member) {
  // Members that ended by themselves are dropped before the list grows, which keeps long-lived groups small.
  if (members_.size() == members_.capacity()) std::erase_if(members_, std::mem_fn(&Disposable::IsDisposed));
  members_.push_back(std::move(member));
}

void CompositeDisposable::Clear() {
  // The list is emptied first, so members added by a running action go into the new list and are
  // kept.
  for (const Disposable& member : std::exchange(members_, {})) member.Dispose();
}

}  // namespace kest
