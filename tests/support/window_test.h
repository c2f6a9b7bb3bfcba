#pragma once

#include "support/ui_test.h"
#include "ui/window/ui_manager.h"

namespace kest::test {

// The canvases and the window manager of the main scene with the sample tables, but no game and no server.
class WindowTest : public UiTest {
 protected:
  WindowTest();

  static KeUIManager& Ui() { return KeUIManager::Instance(); }
};

}  // namespace kest::test
