#pragma once

#include "battle/party/party_setting.h"
#include "protocol/fwd.h"

namespace kest {

// The party of one guild raid try. A try after the free one is bought first; the server fights the whole chain of
// battles at once, and the battle window plays them back.
class KeUIGuildRaidPartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Guild/GuildRaid/GuildRaid_PartySetting";

  void Refresh() override;

 private:
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  void UpdateButton();
  void OnBtnSlotBossIcon(Handle<KeUISIconCharParty> icon);
  void OnBtnBattleStart();
  void BattleStartCheck();
  void BattleStart();
  // Closes this window and has the lobby ask for the raid again.
  void LeaveForLobby();
  void ShowRaidOver();
  Task<> GuildRaidBattleStartAsync(Ref<GuildRaidProto> raid, List<int> party, int extraPlayCnt);
  Task<> ReloadRaidAsync();

  Handle<Node> TrBtnBattle;
  List<Ref<GuildRaidEnemyProto>> m_listEnemyInfo;
};

}  // namespace kest
