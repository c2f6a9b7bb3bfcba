#pragma once

#include "battle/battle_manager.h"

namespace kest {

// The idle hunt's endless round: ask for a battle, play it, wait, and ask again.
class KeMainBattleManager : public KeBattleManager {
 public:
  // Allies that are in this battle too stay on the field.
  void InitBattle(Ref<BattleStartProto> battleStartInfo) override;

 protected:
  // A boss beaten for the first time ends the fight in play, for the next stage's.
  void OnCreate() override;
  void CreateStates() override;
  // The hunt's Ready and BattleEnd after a Load of the caller's.
  void AddHuntStates(State load);
  void InitAllyActors(const List<Ref<EntryProto>>& allyInfo) const;
};

}  // namespace kest
