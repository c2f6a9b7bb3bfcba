// Must not compile: a window class that anyone could ask for itself is refused where it is registered.
#include "engine/scene/bindings.h"
#include "ui/window/window.h"

namespace kest {

class KeUIAskedForItself : public KeUIWindow {
 public:
  static Handle<KeUIAskedForItself> Existing();
};

KEST_REGISTER(KeUIAskedForItself, KeUIWindow) {}

}  // namespace kest
