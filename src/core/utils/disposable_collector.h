#pragma once

#include <map>
#include <string>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

// Groups of subscriptions that end with its node.
class KeDisposableCollector : public Component {
 public:
  Ref<CompositeDisposable> Get(const std::string& tag);
  // The group, emptied.
  Ref<CompositeDisposable> Prepare(const std::string& tag);

 protected:
  void OnDestroy() override;

 private:
  std::map<std::string, Ref<CompositeDisposable>> disposables;
};

// Ends the subscriptions that the last refresh put under the tag, and gives the group for the new ones:
// `stream.Subscribe(this, ...).AddTo(*group)`. Null when the component is gone.
Ref<CompositeDisposable> PrepareSubscription(Handle<Component> component, const std::string& tag = {});

}  // namespace kest
