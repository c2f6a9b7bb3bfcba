/*
 * Turns a component's flags into hook calls. Create, SetEnabled and End each change a flag and
 * then call Reconcile, which compares the wanted state with live_ and calls OnEnable or OnDisable
 * only on a difference.
 */
#include "engine/scene/component.h"

#include "engine/scene/world.h"

namespace kest {

void Component::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Reconcile();
}

void Component::Destroy() { World::Doom(*this); }

void Component::DestroyNow() {
  if (ending_) return;
  End();
  if (node_) node_->Remove(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (ending_ || !node_->IsActiveInHierarchy()) return {};
  std::erase_if(routines_, [](const RoutineHandle& handle) { return !handle.IsRunning(); });
  return std::move(routine).Start([this](const RoutineHandle& handle) { routines_.push_back(handle); });
}

void Component::StopAllRoutines() {
  for (const RoutineHandle& routine : std::exchange(routines_, {})) routine.Stop();
}

void Component::Create() {
  if (ending_ || std::exchange(created_, true)) return;
  Call(&Component::OnCreate);
  Reconcile();
}

void Component::Reconcile() {
  const bool live = created_ && enabled_ && !ending_ && node_->IsActiveInHierarchy();
  // live_ is stored before the hook runs, so a hook that calls SetEnabled compares against the new
  // state.
  if (std::exchange(live_, live) == live) return;
  Node::MarkStructureChanged();
  if (live) World::Schedule(*this);
  Call(live ? &Component::OnEnable : &Component::OnDisable);
}

void Component::End() {
  // Set first, so StartRoutine refuses from here on and Reconcile finds the component not live,
  // which puts OnDisable before OnDestroy.
  if (std::exchange(ending_, true)) return;
  StopAllRoutines();
  Reconcile();
  if (created_) Call(&Component::OnDestroy);
}

}  // namespace kest
