#pragma once

#include <string>

#include "engine/scene/component.h"

namespace kest {

// A long-lived service: one component on a node of its own, which takes part in the game's sessions.
class KeSingletonManagerBase : public Component {
 public:
  // Whether it ends with its scene instead of living on.
  virtual bool BelongToScene() const { return false; }
  // A session begins, or ends by a soft restart or by quitting.
  virtual void OnInitializeGame() {}
  virtual void OnUnloadGame() {}

 protected:
  // Once, when the manager is created.
  virtual void Initialize() {}

  // Takes the manager's place, or destroys its node when another holds it.
  void Claim(ObjectId& instance);
  void OnDestroy() override;
};

template <class T>
class KeSingletonManager : public KeSingletonManagerBase {
 public:
  // Created on first use. A manager that only a scene can supply declares `static constexpr bool kFromScene = true`,
  // and then this throws while there is none.
  static T& Instance() {
    if constexpr (!requires { T::kFromScene; }) {
      if (!Existing()) Create();
    }
    return *Existing();
  }
  // Never creates one: for destruction hooks, and for code that also runs in a scene without the manager.
  static Handle<T> Existing() { return static_cast<T*>(instance_.Find()); }

 protected:
  void OnCreate() override { Claim(instance_); }

 private:
  // Defined in the manager's own file alone, by core/singleton_making.h.
  static void Create();

  static inline ObjectId instance_;
};

}  // namespace kest
