#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/base/errors.h"

namespace kest {

// A shared record, table row or data object. It may be null; using a null one throws NullError.
//
// It keeps the object untyped, so that naming a Ref<T> does not instantiate std::shared_ptr<T>: a header that declares
// dozens of them would otherwise cost every file that includes it a good part of a second to compile.
//
// A Ref<const T> shares an object that may only be read through it; a Ref<T> becomes one, never the other way.
template <class T>
class Ref {
  using Untyped = std::conditional_t<std::is_const_v<T>, const void, void>;

 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(std::shared_ptr<T> shared) : shared_(std::move(shared)) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& other) : shared_(std::shared_ptr<T>(other.Shared())) {}

  T* operator->() const {
    if (!shared_) ThrowNull(typeid(T*));
    return Get();
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return shared_ != nullptr; }
  bool operator==(const Ref& other) const { return shared_ == other.shared_; }
  // The same object, whether shared to change or only to read.
  template <class U>
    requires std::same_as<std::remove_const_t<U>, std::remove_const_t<T>> && (!std::same_as<U, T>)
  bool operator==(const Ref<U>& other) const {
    return Get() == other.Get();
  }
  bool operator==(std::nullptr_t) const { return !shared_; }

  T* Get() const { return static_cast<T*>(shared_.get()); }
  std::shared_ptr<T> Shared() const { return std::static_pointer_cast<T>(shared_); }

  // Null when the object is no U.
  template <class U>
  Ref<U> As() const {
    return std::dynamic_pointer_cast<U>(Shared());
  }

 private:
  // Holds a T*, already converted from whatever the object's own type is.
  std::shared_ptr<Untyped> shared_;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

// Moves a value into shared storage: `Share(MailProto{.meta_id = 3})`.
template <class T>
Ref<T> Share(T value) {
  return std::make_shared<T>(std::move(value));
}

}  // namespace kest
