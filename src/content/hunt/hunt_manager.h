#pragma once

#include <utility>

#include "core/singleton_manager.h"
#include "engine/async/observable.h"
#include "engine/async/task.h"

namespace kest {

class KeUIWindowRef;

// The idle hunt's course beyond its window: the boss tries that the hunt, its list and its map start, the collect of
// the idle reward, and what the boss fights and the reports tell the hunt. The hunt's window and its battle follow its
// events, as windows follow the player's data, so nothing has to find the window to tell it something.
class KeHuntManager : public KeSingletonManager<KeHuntManager> {
 public:
  // The boss of that stage; with 0, of the stage being hunted. A retry without a ticket offers tickets first.
  void TryBoss(int huntId);
  // Collects what the hunt found since the last collect, and shows its report.
  Task<> CollectRewardAsync();

  // A collect's or a fast battle's report has closed.
  void EndRewardReport() const { RewardReported.OnNext(); }
  // A boss fell for the first time: the hunt's fight in play ends, so that the next one is on the new stage.
  void ClearStage() const { StageCleared.OnNext(); }
  // The player has seen that result, so the next stage should not be long in coming; some stages lead home.
  void SeeStageCleared();
  // Whether the coming wait is the short one after a first clear. Asking uses it up.
  bool TakeStageClearSeen() { return std::exchange(stageClearSeen, false); }

  void OnUnloadGame() override { stageClearSeen = false; }

  // The window flies the report's rewards from the chest to the counters.
  Subject<> RewardReported;
  Subject<> StageCleared;
  // A fight of the hunt has been played out.
  Subject<> FightEnded;

 private:
  // Where the boss try's windows go: above the resident hunt, which no one opens or hands down.
  static KeUIWindowRef Hunt();
  void PartyCheck(int huntId) const;

  bool stageClearSeen = false;
};

}  // namespace kest
