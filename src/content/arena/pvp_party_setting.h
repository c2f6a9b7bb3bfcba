#pragma once

#include <functional>

#include "battle/party/party_setting.h"

namespace kest {

// The arena party, beside the party of the opponent it is about to attack. Applying saves it and starts the battle.
class KeUIPvpBattlePartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Battle/PvpBattle_PartySetting";

  // Right after opening, before the view is set up. The opponent's characters are in slot order.
  void InitPvpPraty(List<Ref<SimpleCharProto>> enemies, int enemyLevel, std::function<void()> callbackPvPStart);

 private:
  void OnStart() override;
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override;
  void OnBtnApplyPartySetting() override;
  void UpdatePartyPos(Ref<PartyProto> party) override;
  Task<> SaveAndStartAsync();

  std::function<void()> _callbackPvPStart;
  List<Ref<SimpleCharProto>> _enemyPartyList;
  int _enemyUserLvl = 0;
  bool _saved = false;
};

}  // namespace kest
