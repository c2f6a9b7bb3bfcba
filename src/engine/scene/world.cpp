/*
 * Keeps the root nodes and runs component hooks from lists of handles. Schedule puts a component
 * in the starting or the running list; StartComponents moves it from the first to the second,
 * which both update passes walk. A hook may destroy any component, so each handle is tested again
 * just before its call. What Doom is given waits in a third list for DestroyDoomed.
 */
#include "engine/scene/world.h"

#include "engine/scene/component.h"

namespace kest {
namespace {

[[clang::no_destroy]] std::vector<Handle<Component>> starting;
[[clang::no_destroy]] std::vector<Handle<Component>> running;
[[clang::no_destroy]] std::vector<Handle<Object>> doomed;

}  // namespace

[[clang::no_destroy]] std::vector<std::unique_ptr<Node>> World::roots_;

List<Handle<Node>> World::Roots() {
  List<Handle<Node>> roots;
  for (const auto& root : roots_) roots.emplace_back(root.get());
  return roots;
}

Handle<Node> World::Find(std::string_view path) {
  const std::size_t slash = path.find('/');
  for (const auto& root : roots_) {
    if (root->Name() != path.substr(0, slash)) continue;
    // For "A/B", a root named A is asked for B; if it has none, a later root of the same name is
    // tried.
    if (const Handle<Node> found = slash == path.npos ? Handle(root.get()) : root->Find(path.substr(slash + 1))) {
      return found;
    }
  }
  return nullptr;
}

// One at a time, since a destruction hook may create more.
void World::DestroyScene() {
  while (const auto root = Roots().Find([](Handle<Node> each) { return !each->persistent_ && !each->ending_; })) {
    root->DestroyNow();
  }
}

void World::Schedule(Component& component) {
  // The flag keeps a component from being listed twice.
  if (std::exchange(component.scheduled_, true)) return;
  (component.started_ ? running : starting).emplace_back(&component);
}

void World::Doom(const Object& object) { doomed.emplace_back(&object); }

// The list grows while it is walked, so that what a Start creates starts in the same pass.
void World::StartComponents() {
  for (std::size_t i = 0; i < starting.size(); ++i) {
    Component* component = starting[i].Get();
    if (!component) continue;
    // Cleared for a component that is not live, so that Schedule can list it again.
    component->scheduled_ = component->live_;
    if (!component->live_) continue;
    component->started_ = true;
    running.emplace_back(component);
    component->Call(&Component::Start);
  }
  starting.clear();
}

void World::UpdateComponents() {
  std::erase_if(running, [](Handle<Component> handle) {
    Component* component = handle.Get();
    if (!component) return true;
    // A component without either update hook leaves the list after its Start.
    component->scheduled_ = component->live_ && (component->updates_ || component->lateUpdates_);
    return !component->scheduled_;
  });
  // The count is taken first, so what an Update adds waits for a later pass. Walking by index
  // stays valid when the list grows.
  for (std::size_t i = 0, count = running.size(); i < count; ++i) {
    Component* component = running[i].Get();
    if (component && component->live_ && component->updates_) component->Call(&Component::Update);
  }
}

void World::LateUpdateComponents() {
  for (std::size_t i = 0, count = running.size(); i < count; ++i) {
    Component* component = running[i].Get();
    if (component && component->live_ && component->lateUpdates_) component->Call(&Component::LateUpdate);
  }
}

void World::NotifyPause(bool paused) {
  // Gathered before the first call, since a hook may change the tree.
  List<Handle<Component>> components;
  for (const auto& root : roots_) {
    components.Append(Node::AsHandles<Component>(
        root->FindComponents(&Node::IsAny<Component>, Node::Reach::Children, Include::Active)));
  }
  for (const Handle<Component> component : components) {
    if (component && component->live_) component->Call(&Component::OnPause, paused);
  }
}

void World::DestroyDoomed() {
  // By index, so that objects doomed during a destruction are reached in this same loop.
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    const Handle<Object> object = doomed[i];
    if (const Handle<Node> node = object.As<Node>()) node->DestroyNow();
    if (const Handle<Component> component = object.As<Component>()) component->DestroyNow();
  }
  doomed.clear();
}

// A destruction hook may bring a manager back, so this goes round until nothing is left.
void World::DestroyAll() {
  DestroyScene();
  while (!roots_.empty()) roots_.back()->DestroyNow();
  starting.clear();
  running.clear();
  doomed.clear();
}

}  // namespace kest
