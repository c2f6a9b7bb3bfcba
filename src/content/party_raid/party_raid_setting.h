#pragma once

#include "battle/party/party_setting.h"
#include "engine/text/date_time.h"
#include "tables/fwd.h"

namespace kest {

class Button;

// The party for one raid, fought alone at once or with partners through matching, before its slot turns over.
class KeUIPartyRaidSetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "PartyRaid/PopUp_PartyRaid_PartySetting";

  using KeUIBattlePartySetting::Init;
  // `refreshTime` is what is left of the slot's turn.
  // `onEnd` is what the opener does when the player comes back to it.
  void InitPartyRaid(Ref<KeTablePartyRaidData> tablePartyRaid, TimeSpan refreshTime, std::function<void()> onEnd);
  bool ProcessSelfBackNavigation() override;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  Task<> PartyRaidBattleInfoAsync();
  Routine CheckRemainTime();
  void OnBtnSoloPartyRaid();
  void OnBtnPartyRaid();
  void OnClickClose();
  void PartyRaidStart(bool bIsSolo);
  Task<> PartyRaidSoloBattleStartReqAsync(List<int> slots);
  Task<> PartyRaidJoinAsync(List<int> slots);

  Handle<Button> m_btnSolo;
  Handle<Button> m_btnParty;
  Handle<Text> m_txReqBattlePoint;
  bool m_bIsTimeOver = false;
  List<Ref<EntryProto>> m_listEnemyInfo;
  Ref<KeTablePartyRaidData> m_tablePartyRaid;
  DateTime m_dLimiteDateTime;
};

}  // namespace kest
