// The states around the fight itself, from which each mode derives its own.
#pragma once

#include <string_view>

#include "battle/battle_record.h"
#include "core/time/time_scheduler.h"
#include "engine/async/routine.h"
#include "engine/scene/object.h"

namespace kest {

class KeBattleManager;
class KeUIBattle;

enum class EBattleState { Load, Ready, InBattle, BattleEnd };
KEST_ENUM(EBattleState, Load, Ready, InBattle, BattleEnd);

// Owned by its manager: guard a callback that may outlive it with `m_BattleManager->Guarded`.
class KeBattleState {
 public:
  virtual ~KeBattleState() = default;

  void Initialize(Handle<KeBattleManager> battleManager) { m_BattleManager = battleManager; }
  virtual void DoStart() {}
  virtual void DoEnd() {}
  // It was asked for while it was the current state.
  virtual void DoRefresh() {}
  virtual void Update(float fDeltaTime) { m_scheduler.Update(fDeltaTime); }

 protected:
  KeUIBattle& Window() const;
  const BattleStartProto& Record() const;

  // Runs a member function once the scheduler's clock reaches `time`.
  template <class Self>
  void Schedule(void (Self::*step)(), float time) {
    m_scheduler.Add([self = static_cast<Self*>(this), step](float) { (self->*step)(); }, time);
  }

  Handle<KeBattleManager> m_BattleManager;
  KeTimeScheduler m_scheduler;
};

// Builds the background, the allies and the enemies, a frame for each.
class KeBattleStateLoad : public KeBattleState {
 public:
  // A mode that has to ask for its record overrides this, and calls LoadBattleState when it has it.
  void DoStart() override { LoadBattleState(); }
  void DoEnd() override;
  void Update(float fDeltaTime) override;

 protected:
  void LoadBattleState();

 private:
  Routine LoadBattle();
  static Task<> FigureAtlases();

  RoutineHandle loading;
  bool isLoading = false;
};

// The fighters enter.
class KeBattleStateReady : public KeBattleState {
 public:
  void DoStart() override;

 protected:
  virtual bool UpdatesStageInfo() const { return true; }
  virtual bool OffersSkip() const { return false; }
  virtual void AppearAllyActor();
  virtual void AppearEnemyActor();
  virtual void StartBattle();

  // Those of the team that cannot be seen yet.
  void AppearHiddenActors(EBattleTeam team) const;
};

// Does nothing by itself: what follows a battle is the mode's to say, with these steps.
class KeBattleStateBattleEnd : public KeBattleState {
 public:
  void DoStart() override { m_scheduler.Clear(); }

 protected:
  virtual void ResetAllyActor();
  virtual void ResetEnemyActor();
  // Starts the log's countdown to the next battle.
  virtual void SetWaitingMessage();
  // Closes the popups that tell of a running battle.
  void HideAttrInfo() const;
  void LogResult(BattleResult result) const;

  float m_fWaitingTime = 0;
};

// The end of a battle that is fought once: it settles a skip, and then shows the result.
class KeModeBattleStateBattleEnd : public KeBattleStateBattleEnd {
 public:
  void DoStart() override;

 protected:
  virtual void ShowBattleResult() = 0;
};

}  // namespace kest
