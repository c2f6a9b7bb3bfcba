#pragma once

#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;
class KeUIWindowRef;

// The window that sent a request, which may have closed by the time the answer comes.
class KeUIWindowContext {
 public:
  KeUIWindowContext() = default;
  explicit KeUIWindowContext(Handle<KeUIWindow> source) : sourceWindow(source) {}

  // It is still open and still the manager's.
  bool IsValid() const;
  // To hang what the answer opens on; like any window found, it cannot be told anything.
  KeUIWindowRef SourceWindow() const;

 private:
  Handle<KeUIWindow> sourceWindow;
};

}  // namespace kest
