/*
 * Keeps one CompositeDisposable per tag, made at the first request and reused after each Clear.
 * PrepareSubscription finds or adds the collector on the component's node and empties the tag's
 * group for the next round of subscriptions.
 */
#include "core/utils/disposable_collector.h"

namespace kest {

Ref<CompositeDisposable> KeDisposableCollector::Get(const std::string& tag) {
  Ref<CompositeDisposable>& group = disposables[tag];
  if (!group) group = MakeRef<CompositeDisposable>();
  return group;
}

Ref<CompositeDisposable> KeDisposableCollector::Prepare(const std::string& tag) {
  const Ref<CompositeDisposable> group = Get(tag);
  group->Clear();
  return group;
}

void KeDisposableCollector::OnDestroy() {
  // Moved out first, so a disposal that calls Get cannot change the map under the loop.
  for (const auto& [tag, group] : std::exchange(disposables, {})) group->Clear();
}

Ref<CompositeDisposable> PrepareSubscription(Handle<Component> component, const std::string& tag) {
  // The collector belongs to the node: two components on it that use the same tag end each other's
  // subscriptions.
  return component ? component->GetNode()->GetOrAdd<KeDisposableCollector>()->Prepare(tag) : nullptr;
}

}  // namespace kest
