// An account without a character: a story, a battle, another story, and then KeUICharMainSelect.

#include "battle/modes/event_battle.h"
#include "core/config/config.h"
#include "core/define/analytics_events.h"
#include "data/data_manager.h"
#include "missions/story/story_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "title/new_account/char_main_select.h"
#include "title/title_main.h"
#include "title/title_process.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// A step whose window cannot be had is left out.
void After(Handle<KeUIWindow> window, std::function<void()> next) {
  // Without a window, next runs inside this call, so a caller must have finished its own
  // preparations before calling After.
  window ? window->SetCloseAction(std::move(next)) : next();
}

}  // namespace

// The callback runs when the story closes, or at once if the story cannot be opened. The tutorial
// mode set here is not cleared between the stories; KeUICharMainSelect does that just before it
// enters the game.
void KeTitleProcess::StartIntroStory(int iStoryIndex, Handle<KeUIWindow> uiPrev, std::function<void()> onComplete) {
  if (!KeConfigManager::Current().TutorialOff) KeTutorialManager::Instance().SetTutorialModeExceptionCase(true);
  uiPrev->SetVisibility(false);
  After(KeUIStoryMain::OpenTutorial(iStoryIndex, uiPrev), std::move(onComplete));
}

// Starts a chain in which each step's close action begins the next. The third story belongs to
// KeUICharMainSelect, which plays it after the father's name.
void KeTitleProcess::StartNewAccount() {
  // An earlier attempt may have left its names.
  KeDataManager::Instance().TypedFatherName.clear();
  KeDataManager::Instance().TypedDaughterName.clear();
  StartIntroStory(KeTableManager::Instance().GameConstant()->IntroStory_1, uiTitleMain,
                  Guarded([this] { PlayOpeningBattle(); }));
}

void KeTitleProcess::PlayOpeningBattle() {
  // The story was given the title as its previous window, so the title is hidden anew before the
  // battle opens.
  uiTitleMain->SetVisibility(false);
  KeDataManager::Instance().UserExperienceEvent(KeDefine::VH_EVENT_BATTLE_START, "");
  // If the battle cannot be opened, After goes straight to OnOpeningBattleEnd, so the completion
  // event is sent in that case too.
  After(KeUIManager::Instance().Open(KeUIEventBattle::kPath, EUIOpenType::BattleLayer3, uiTitleMain),
        Guarded([this] { OnOpeningBattleEnd(); }));
}

void KeTitleProcess::OnOpeningBattleEnd() {
  KeDataManager::Instance().UserExperienceEvent(KeDefine::VH_EVENT_BATTLE_COMPLETION, "");
  StartIntroStory(KeTableManager::Instance().GameConstant()->IntroStory_2, uiTitleMain, Guarded([this] {
                    uiTitleMain->SetVisibility(false);
                    KeUIManager::Instance().OpenBody(KeUICharMainSelect::kPath, uiTitleMain);
                  }));
}

}  // namespace kest
