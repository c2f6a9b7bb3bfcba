#pragma once

#include <memory>
#include <vector>

#include "engine/scene/node.h"

namespace kest {

// The engine's own walks, and the tools', see a node's components whole: windows among them, which the game finds only
// with their keys. tools/scripts/check-includes keeps this header below the engine.
class EngineWalk {};

inline const std::vector<std::unique_ptr<Component>>& Node::RawComponents(EngineWalk) const { return components_; }

inline List<Handle<Component>> Node::AllComponents(EngineWalk) const {
  return AsHandles<Component>(FindComponents(&IsAny<Component>, Reach::Self, Include::Inactive));
}

template <class T>
Handle<T> Node::GetAny(EngineWalk) const {
  return Handle<T>(FindComponent(&IsAny<T>, Reach::Self, Include::Inactive));
}

}  // namespace kest
