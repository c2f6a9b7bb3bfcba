#pragma once

#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;

// The window that sent a request, which may have closed by the time the answer comes.
struct KeUIWindowContext {
  // It is still open and still the manager's.
  bool IsValid() const;

  Handle<KeUIWindow> SourceWindow;
};

}  // namespace kest
