#pragma once

#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;
class Node;

// What the window framework needs of the features above it. Defined in app/ui_features.cpp.
namespace KeUIFeatures {

bool IsTutorialPlaying();
// A tutorial may keep windows other than its own from opening.
bool TutorialAllowsWindow(Handle<KeUIWindow> window);
// Starts the tutorial that waits for this window, if any.
void OpenTutorial(Handle<KeUIWindow> window);
// Locks the buttons below `root` whose content is not open yet.
void CheckContentsOpen(Handle<Node> root);
void UpdateFooterMarks();
// The back key when no window takes it: home, or the question whether to quit.
void NavigateBackWithoutWindow();

}  // namespace KeUIFeatures
}  // namespace kest
