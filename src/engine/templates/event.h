#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/async/observable.h"
#include "engine/scene/field_type.h"

namespace kest {

class Component;
class EngineWalk;

// The handlers that a template bound to an event.
class BoundHandlers {
 public:
  struct Call {
    Handle<Component> target;
    std::string handler;
    // In place of the event's value.
    std::optional<std::string> argument;
  };

  // Their targets are any components, windows too, so only the engine's walks see them.
  const std::vector<Call>& Calls(EngineWalk) const;
  // Whether a handler is bound to a component still there.
  bool IsWired() const;
  bool HasValue() const { return hasValue_; }
  void Bind(Call call) { calls_.push_back(std::move(call)); }
  void Unbind() { calls_.clear(); }
  void CopyFrom(const BoundHandlers& other, const Remap& remap);

 protected:
  explicit BoundHandlers(bool hasValue) : hasValue_(hasValue) {}
  void InvokeBound(const std::string& value) const;
  static std::string AsText(float value);

 private:
  template <class>
  friend class Event;

  std::vector<Call> calls_;
  bool hasValue_;
};

// An event that templates can bind, once it is listed as a field: `m_onLongPress="OnHold"`, or "OnHold(3)".
// Their handlers run before the listeners that code added, and Clear removes only the latter.
template <class T = Unit>
class Event : public BoundHandlers {
 public:
  Event() : BoundHandlers(!std::is_same_v<T, Unit>) {}

  void Invoke(T value = {}) const {
    if (!calls_.empty()) InvokeBound(ValueText(value));
    listeners_.OnNext(std::move(value));
  }

  template <class... Args>
  Disposable Subscribe(Args&&... args) const {
    return listeners_.Subscribe(std::forward<Args>(args)...);
  }
  Observable<T> AsObservable() const { return listeners_.AsObservable(); }
  void Clear() { listeners_.Clear(); }

 private:
  static std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return value ? "true" : "false";
    if constexpr (std::is_same_v<T, int>) return std::to_string(value);
    if constexpr (std::is_same_v<T, float>) return AsText(value);
    if constexpr (std::is_same_v<T, Vec2>) return AsText(value.x) + ' ' + AsText(value.y);
    if constexpr (std::is_same_v<T, std::string>) return value;
    return {};
  }

  Subject<T> listeners_;
};

// Whatever it carries, a template sees an event as its BoundHandlers.
template <class T>
struct FieldTraits<Event<T>> {
  static void Copy(const void* from, void* to, const Remap& remap) {
    static_cast<Event<T>*>(to)->CopyFrom(*static_cast<const Event<T>*>(from), remap);
  }
  static constexpr FieldType kType{FieldType::Kind::Value, &typeid(BoundHandlers), &Copy};
};

}  // namespace kest
