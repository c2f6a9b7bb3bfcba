/*
 * Answers the interface's questions about tutorials, the gacha window and character icons by
 * passing them on to the classes concerned.
 */
#include "ui/tutorial/tutorial_features.h"

#include "character/gacha/gacha_main.h"
#include "items/icons/icon_sub_char.h"
#include "missions/story/story_main.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/window/ui_manager.h"
#include "ui/window/window.h"

namespace kest {

void KeUIFeatures::CheckTutorialStep() { KeTutorialManager::Instance().CheckTutorialStep(); }
void KeUIFeatures::UpdateTutorialPosition() { KeTutorialManager::Instance().UpdateTutorialPosition(); }
// Tests and sets in one step: the first caller finds the flag false and gets true, and later ones
// get false until IsBtnLock is cleared elsewhere.
bool KeUIFeatures::TakeTutorialButtonLock() { return !std::exchange(KeTutorialManager::Instance().IsBtnLock, true); }

Handle<KeUIWindow> KeUIFeatures::OpenTutorialStory(int storyId) { return KeUIStoryMain::OpenTutorial(storyId); }

// Until its first banner has faded in.
bool KeUIFeatures::IsGachaLoading() {
  // Without a gacha window nothing counts as loading.
  const auto gacha = KeUIManager::Instance().FindByClass<KeUIGachaMain>();
  return gacha && !gacha->loadComplete;
}

std::optional<int> KeUIFeatures::CharacterOfIcon(Handle<Node> node) {
  const auto icon = node->Get<KeUISIconSubChar>();
  return icon ? std::optional(icon->m_iCharId) : std::nullopt;
}

}  // namespace kest
