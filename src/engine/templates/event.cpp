#include "engine/templates/event.h"

#include <fmt/core.h>

#include "engine/scene/bindings.h"

namespace kest {

void BoundHandlers::CopyFrom(const BoundHandlers& other, const Remap& remap) {
  calls_ = other.calls_;
  for (Call& call : calls_) call.target = Handle<Component>(remap(call.target.Id()));
}

void BoundHandlers::InvokeBound(const std::string& value) const {
  // A handler may bind or unbind.
  for (const Call& call : std::vector(calls_)) {
    if (call.target) InvokeHandler(*call.target, call.handler, call.argument.value_or(value));
  }
}

std::string BoundHandlers::AsText(float value) { return fmt::format("{}", value); }

}  // namespace kest
