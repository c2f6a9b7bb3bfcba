#pragma once

#include <functional>

#include "core/singleton_manager.h"
#include "data/fwd.h"
#include "engine/async/observable.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class KeUITutorial;
class KeUIWindow;

// Starts a tutorial group when its window comes to the front, takes the overlay through its steps, and reports it.
// The server keeps the progress as one number: the last group completed.
class KeTutorialManager : public KeSingletonManager<KeTutorialManager> {
 public:
  Task<> TutorialListAsync();
  void UpdateTutorial(Ref<TutorialProto> tutorial) { m_Tutorial = std::move(tutorial); }
  bool IsCompleteTutorial(int groupId) const;
  bool IsPlaying() const { return m_bIsPlaying; }
  // The new account's intro counts as a tutorial.
  void SetTutorialModeExceptionCase(bool isPlaying) { m_bIsPlaying = isPlaying; }
  // Of the running group.
  int GetTutorialGrpReqVal() const;

  // The window has become the current one.
  void OpenTutorial(Handle<KeUIWindow> window);
  // Opens the lobby page of that group, and chooses a group on it.
  void OpenTutorialStep(int groupId);
  // Ends the running step.
  void CheckTutorialStep();
  void SkipTutorial();

  // For a moment after a tutorial tap, only the first window and the first change of state get through.
  bool CheckWindowLock() { return m_bIsPlaying && IsBtnLock && m_iWindowCnt++ > 0; }
  bool CheckStateLock() { return m_bIsPlaying && IsBtnLock && m_iStateCnt++ > 0; }

  // For the overlay, when there is one.
  void UpdateTutorialPosition() const;
  void SetAniWin(Handle<Node> animated) const;
  void SetVisibility(bool visible) const;

  void OnUnloadGame() override;

  bool IsBtnLock = false;
  // A group began or the tutorial closed: the marks that keep out of a tutorial's way follow.
  Subject<> GroupTurned;

 private:
  using Group = Ref<KeTableTutoGrpData>;

  void ChooseGroup(int progress);
  bool CheckReqTutorial(const Group& group);
  void StartTutorialGrp(const Group& group);
  void StartTutorialStep(int stepId);
  void SetTutorialStep(const Ref<KeUserDataChangeset>& changes);
  void StartNextStep();
  Routine WaitForBattleState();
  void GetReward(const Ref<KeUserDataChangeset>& changes, std::function<void()> onClose);
  void SetTutorialGrp();
  void CloseTutorial();
  // Takes the server's word on the progress, keeping what is known until it comes.
  Task<> ProgressAsync();
  Task<> TutorialCompleteAsync(Group group);
  void Blocked();

  Handle<KeUITutorial> m_UITutorial;
  Handle<KeUIWindow> m_PrevWindow;
  Ref<KeTableTutoStepData> m_TableTutoStep;
  Group m_TableTutoGrp;
  Ref<TutorialProto> m_Tutorial;
  Disposable nextStep;
  int m_iWindowCnt = 0;
  int m_iStateCnt = 0;
  bool m_bIsPlaying = false;
  bool m_bIsSkip = false;
};

}  // namespace kest
