#include "ui/tutorial/tutorial_features.h"

#include "title/tutorial/tutorial_manager.h"
#include "ui/window/window.h"

namespace kest {

void KeUIFeatures::CheckTutorialStep() { KeTutorialManager::Instance().CheckTutorialStep(); }
void KeUIFeatures::UpdateTutorialPosition() { KeTutorialManager::Instance().UpdateTutorialPosition(); }
bool KeUIFeatures::TakeTutorialButtonLock() { return !std::exchange(KeTutorialManager::Instance().IsBtnLock, true); }

// TODO(KeUIStoryMain): open "StoryMode/Story_Main" on the Tutorial layer, set up for this tutorial story.
Handle<KeUIWindow> KeUIFeatures::OpenTutorialStory(int storyId) { return nullptr; }

// TODO(KeUIGachaMain): whether the open window is still loading.
bool KeUIFeatures::IsGachaLoading() { return false; }

// TODO(KeUISIconSubChar): the character id of the icon on this node.
std::optional<int> KeUIFeatures::CharacterOfIcon(Handle<Node> node) { return std::nullopt; }

}  // namespace kest
