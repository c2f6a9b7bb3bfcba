#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/async/observable.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/scene/node.h"

namespace kest {

// Goes first in a class whose private fields or handlers are listed with KEST_REGISTER (bindings.h).
#define KEST_COMPONENT   \
  template <class Bound> \
  friend struct ::kest::Bindings
template <class T>
struct Bindings;

class LayoutStep;
class Measurable;

// Behaviour attached to a node. An exception in a hook is logged, and the frame goes on.
class Component : public Object {
 public:
  Handle<Node> GetNode() const { return node_; }
  const std::string& Name() const { return node_->Name(); }

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return live_; }
  // Switches the whole node.
  void SetActive(bool active) const { node_->SetActive(active); }
  bool IsActive() const { return node_->IsActive(); }

  // These remove the component only; to remove its node, destroy that.
  void Destroy();
  void DestroyNow();

  template <class T>
  Handle<T> Get() const {
    return node_->Get<T>();
  }

  // What a layout reads of a component, answered by the classes that take part: a layout looks at every component of
  // every widget, and a cast's cost there would vary with where the linker put the types.
  virtual LayoutStep* AsLayoutStep() { return nullptr; }
  virtual Measurable* AsMeasurable() { return nullptr; }

  // Runs the routine up to its first wait. It ends with StopAllRoutines, or when the node is deactivated or the
  // component destroyed; disabling the component does not end it. On an inactive node it is dropped.
  RoutineHandle StartRoutine(Routine routine);
  void StopAllRoutines();

 protected:
  // Once, as soon as the component is in place with its fields set, even on an inactive node.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  // Once, before the first Update: never while inactive, and only after whoever created it has filled it in.
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPause(bool paused) {}
  // The node's rectangle changed size.
  virtual void OnResize() {}
  // A child of the node was given another size, and not by a layout.
  virtual void OnChildResized() {}
  // A child of the node came, went, moved among its siblings or was switched on or off.
  virtual void OnChildrenChanged() {}
  // The node or one of its ancestors got another parent.
  virtual void OnParentChanged() {}

 private:
  friend class Node;
  friend class World;

  // Every frame. They are private because reaching the base tells the engine that there is no override to call.
  virtual void Update() { updates_ = false; }
  virtual void LateUpdate() { lateUpdates_ = false; }

  template <class... Args>
  void Call(void (Component::*hook)(Args...), Args... args) {
    try {
      (this->*hook)(args...);
    } catch (...) {
      ReportException(std::current_exception(), TypeName(typeid(*this)));
    }
  }
  void Create();
  // Runs OnEnable or OnDisable if the component's state calls for it.
  void Reconcile();
  void End();

  Handle<Node> node_;
  std::vector<RoutineHandle> routines_;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool scheduled_ = false;
  bool ending_ = false;
  bool updates_ = true;
  bool lateUpdates_ = true;
};

// Switches a node, or a component's node, that a template may have left out.
template <class T>
void SetActiveIfAny(Handle<T> target, bool active) {
  if (target) target->SetActive(active);
}

}  // namespace kest
