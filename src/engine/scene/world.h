#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/node.h"

namespace kest {

// Owns the root nodes, and runs their components for the main loop.
class World {
 public:
  static List<Handle<Node>> Roots();
  static const std::vector<std::unique_ptr<Node>>& RawRoots() { return roots_; }
  // By a path that starts with a root's name.
  static Handle<Node> Find(std::string_view path);

  template <class T>
  static Handle<T> FindComponent(Include include = Include::Active) {
    for (const auto& root : roots_) {
      if (include == Include::Active && !root->IsActive()) continue;
      if (const Handle<T> found = root->GetInChildren<T>(include)) return found;
    }
    return nullptr;
  }

  // Destroys every root but those kept across scenes.
  static void DestroyScene();

 private:
  friend class Component;
  friend class MainLoop;
  friend class Node;

  static void Schedule(Component& component);
  static void Doom(const Object& object);
  static void StartComponents();
  static void UpdateComponents();
  static void LateUpdateComponents();
  static void NotifyPause(bool paused);
  static void DestroyDoomed();
  static void DestroyAll();

  static std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace kest
