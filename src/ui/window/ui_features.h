#pragma once

#include <string>

#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;
class Node;
enum class EContentsOpen : int;

// What the window framework needs of the features above it. Defined in app/ui_features.cpp.
namespace KeUIFeatures {

bool IsTutorialPlaying();
// A tutorial may keep windows other than its own from opening.
bool TutorialAllowsWindow(Handle<KeUIWindow> window);
// Starts the tutorial that waits for this window, if any.
void OpenTutorial(Handle<KeUIWindow> window);
void SetTutorialVisibility(bool visible);
// Locks the buttons below `root` whose content is not open yet.
void CheckContentsOpen(Handle<Node> root);
bool IsContentsOpen(EContentsOpen content);
inline constexpr int kTextAskToQuit = 2100004;
// The back key when no window takes it: home, or the question whether to quit.
void NavigateBackWithoutWindow();
// Asks which party raids are waiting, closes the banner, and goes to this raid if it is one of them.
void JoinPartyRaid(Handle<KeUIWindow> banner, int raidId);
// The language code and the login type that the publishing SDK reports.
std::string PlatformLanguage();
int LoggedInProvider();
// In the publisher's browser, when the build has one.
void ShowWebPage(const std::string& url);

}  // namespace KeUIFeatures
}  // namespace kest
