#include "ui/window/ui_features.h"

#include "ui/window/ui_manager.h"

namespace kest {

// TODO(KeTutorialManager): ask the tutorial in these three.
bool KeUIFeatures::IsTutorialPlaying() { return false; }
bool KeUIFeatures::TutorialAllowsWindow(Handle<KeUIWindow> window) { return true; }
void KeUIFeatures::OpenTutorial(Handle<KeUIWindow> window) {}

// TODO(KeContentsOpenManager): lock the buttons.
void KeUIFeatures::CheckContentsOpen(Handle<Node> root) {}

// TODO(KeUIFooterMenu): update its new marks.
void KeUIFeatures::UpdateFooterMarks() {}

// TODO(KeGameStateManager): in "Main", decide by the game state; elsewhere ask whether to quit.
void KeUIFeatures::NavigateBackWithoutWindow() {}

}  // namespace kest
