/*
 * Copies, checks and runs the handlers bound to an event. Targets are handles, tested right before
 * each call, so a handler that destroys a later target only causes that call to be skipped.
 */
#include "engine/templates/event.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"

namespace kest {

void BoundHandlers::CopyFrom(const BoundHandlers& other, const Remap& remap) {
  calls_ = other.calls_;
  for (Call& call : calls_) {
    Object* copy = remap(call.target.Id()).Find();
    // Null when the remapped object isn't found or is no component; the call stays in the list
    // without a target.
    call.target = copy ? dynamic_cast<Component*>(copy) : nullptr;
  }
}

const std::vector<BoundHandlers::Call>& BoundHandlers::Calls(EngineWalk) const { return calls_; }

bool BoundHandlers::IsWired() const {
  return std::ranges::any_of(calls_, [](const Call& call) { return bool(call.target); });
}

void BoundHandlers::InvokeBound(const std::string& value) const {
  // A handler may bind or unbind.
  for (const Call& call : std::vector(calls_)) {
    if (call.target) InvokeHandler(*call.target, call.handler, call.argument.value_or(value));
  }
}

std::string BoundHandlers::AsText(float value) { return fmt::format("{}", value); }

}  // namespace kest
