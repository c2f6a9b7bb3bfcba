#pragma once

#include "battle/party/party_setting.h"

namespace kest {

// The land war's two parties in one window: the guild-defence deck, fixed while the guild holds land in a battle
// round, and the attack party, fixed from the player's first battle of an attack on.
class KeUILandWarPartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWar_PartySetting";

  // Right after opening: true edits the defence deck.
  // At opening: the defence deck or the attack party, and what the opener draws once it is saved.
  void SetLandWarInfo(bool defense, std::function<void()> saved) {
    m_bDefense = defense;
    onSaved = std::move(saved);
  }

 private:
  void OnStart() override;
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override {}
  void UpdatePartyPos(Ref<PartyProto> party) override;

  Handle<Node> goConfirmBtn;
  Handle<Node> goImpossibleText;
  bool m_bDefense = false;
  std::function<void()> onSaved;
};

}  // namespace kest
