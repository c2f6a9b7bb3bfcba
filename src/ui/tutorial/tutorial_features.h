#pragma once

#include <optional>

#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;
class Node;

// What the tutorial's overlay needs of the features above it. Defined in app/tutorial_features.cpp.
namespace KeUIFeatures {

void CheckTutorialStep();
void UpdateTutorialPosition();
// Switches the tutorial's button lock on. False when it already was.
bool TakeTutorialButtonLock();
// The story window, on the tutorial's layer.
Handle<KeUIWindow> OpenTutorialStory(int storyId);
bool IsGachaLoading();
// Nothing unless the node is a character's icon.
std::optional<int> CharacterOfIcon(Handle<Node> node);

}  // namespace KeUIFeatures

}  // namespace kest
