#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kest {

class CompositeDisposable;
class Node;
class Object;

// Names an object without keeping it alive. Ids are never reused.
struct ObjectId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;

  bool operator==(const ObjectId&) const = default;
  // False for the default id, which names nothing.
  bool IsSet() const { return generation != 0; }
  // Null once the object is destroyed.
  Object* Find() const;
};

namespace detail {

struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Where each id's object is. Handles look here at nearly every step, so the look-up is inline.
[[clang::no_destroy]] inline std::vector<ObjectSlot> objectSlots;

}  // namespace detail

inline Object* ObjectId::Find() const {
  return generation != 0 && detail::objectSlots[slot].generation == generation ? detail::objectSlots[slot].object
                                                                               : nullptr;
}

// The base of nodes and components. Destroying one empties its handles at once; its memory goes at the end of
// the frame, or later while a task is still running in it. Main thread only.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return id_; }
  bool IsAlive() const { return id_.Find() != nullptr; }

  // Wraps a callback that captures `this`, so that it does nothing once this object is destroyed.
  template <class Callback>
  auto Guarded(Callback callback) const {
    return [id = id_, callback = std::move(callback)](auto&&... args) {
      if (id.Find()) callback(std::forward<decltype(args)>(args)...);
    };
  }

  // Disposed when this object is destroyed.
  CompositeDisposable& UntilDestroyed();

  // Objects whose memory is still held, destroyed ones included.
  static int LiveCount();

 protected:
  Object();
  // Empties the object's handles and queues its memory to be freed.
  static void Retire(std::unique_ptr<Object> object);

 private:
  friend class MemoryPin;
  friend class MainLoop;
  friend class Node;
  static void FreeRetired();
  // A keyed class's objects say so, and a look-up by a type without a key passes them by.
  virtual bool IsKeyed() const { return false; }

  ObjectId id_;
  mutable int pins_ = 0;
  std::unique_ptr<CompositeDisposable> untilDestroyed_;
};

// Keeps an object's memory valid, even past its destruction.
class MemoryPin {
 public:
  explicit MemoryPin(const Object* object) : object_(object) {
    if (object_) ++object_->pins_;
  }
  ~MemoryPin() {
    if (object_) --object_->pins_;
  }
  MemoryPin(const MemoryPin&) = delete;
  MemoryPin& operator=(const MemoryPin&) = delete;

 private:
  const Object* object_;
};

// A type of component can choose who finds it: one that names `template <class> class LookupKey` can be looked up on a
// node only by those that can make its LookupKey<T>, and a handle can be cast to it only from a handle of its own kind,
// which only they hand out.
template <class T>
concept Keyed = requires { typename T::template LookupKey<std::remove_cv_t<T>>; };

namespace detail {
template <class T>
struct KeyOf {};
template <Keyed T>
struct KeyOf<T> {
  using type = typename T::template LookupKey<std::remove_cv_t<T>>;
};
}  // namespace detail

template <class T>
using LookupKeyOf = typename detail::KeyOf<T>::type;

// A keyed class may refuse a class that would be made under it, by a `template <class T> static consteval bool
// Admits()` that fails to compile for it; this asks it wherever such a class is registered or added.
template <class T>
consteval bool Admitted() {
  if constexpr (requires { T::template Admits<T>(); }) return T::template Admits<T>();
  return true;
}

namespace detail {
template <class T>
const Object* AsObject(const T* object) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return object;
  } else {
    return dynamic_cast<const Object*>(object);
  }
}
}  // namespace detail

// The way to keep a node or component. It equals null once the object is destroyed, and `->` then throws NullError.
// T may be only forward-declared wherever the handle is merely stored or tested. It may also be an interface.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* object) : id_(object ? detail::AsObject(object)->Id() : ObjectId{}) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  Handle(Handle<U> other) : id_(other.Id()) {}

  T* Get() const {
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(id_.Find());
    } else {
      return dynamic_cast<T*>(id_.Find());
    }
  }
  T* operator->() const {
    T* object = Get();
    if (!object) ThrowNull(typeid(T*));
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return id_.Find() != nullptr; }
  ObjectId Id() const { return id_; }

  // Empty when the object is no U.
  template <class U>
    requires(!Keyed<U> || Keyed<T>)
  Handle<U> As() const {
    return dynamic_cast<U*>(id_.Find()) ? Handle<U>(id_) : Handle<U>();
  }

  template <class U>
  bool operator==(Handle<U> other) const {
    return id_.Find() == other.Id().Find();
  }
  bool operator==(const Object* object) const { return id_.Find() == object; }

 private:
  template <class>
  friend class Handle;
  friend class Node;
  // The caller vouches that the object is a T: only the engine's look-ups, which found it as one. Anyone else makes a
  // handle from the object, or is handed one.
  explicit Handle(ObjectId id) : id_(id) {}

  ObjectId id_;
};

template <class T>
Handle(T*) -> Handle<std::remove_const_t<T>>;

// The object whose destruction ends a subscription or callback: `this`, or any handle.
struct Owner {
  Owner() = default;
  Owner(const Object* object) : id(object ? object->Id() : ObjectId{}) {}
  template <class T>
  Owner(Handle<T> handle) : id(handle.Id()) {}

  bool IsGone() const { return id.IsSet() && !id.Find(); }

  ObjectId id;
};

}  // namespace kest
