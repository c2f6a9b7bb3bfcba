#pragma once

#include "battle/party/party_setting.h"
#include "tables/fwd.h"

namespace kest {

// The defence war's party: the set for a whole run of a group, or the party for its next stage, from the living
// members of that set.
class KeUIDefensePartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  using KeUIBattlePartySetting::Init;
  void InitCharChoiceMode(Ref<KeTableDefenseWarGrpData> data);
  void InitDeckSettingMode(bool isBoss);
  // From the map, at opening: what it draws when a run of a group opens here, and as a fight starts.
  void SetMapActions(std::function<void(int)> runOpened, std::function<void()> fightStarts) {
    onRunOpened = std::move(runOpened);
    onFightStarts = std::move(fightStarts);
  }

 private:
  void OnEnable() override;
  void OnSetupView() override;
  void RefreshSlots() override;
  void RefreshSetSlots();
  bool IsJoinParty(int charId) const override;
  Ref<KeCharData> GetPartyCharInfo(int slotIndex) const override;
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  void UpdateDefenseChar(Handle<KeUISIconCharParty> charIcon) override;
  bool AutoChoose() override;
  void InitView();
  void ShowJoinCount();

  void OnBtnConfirm();
  void OnBtnAddTicket();
  void DefenseOpen();
  Task<> DefenseBattleOpenAsync();
  Task<> DefenseBattleInfoAsync();
  void FindBtlSet();
  Task<> DefenseStart(List<int> slots);

  Handle<Text> m_txtTitle;
  List<Handle<Node>> m_goDeckViewGroup;
  Handle<Node> m_goChoiceViewGrp;
  Handle<Node> m_goBossFrame;
  Handle<Text> m_txTicket;
  Handle<Text> m_txRefreshTimer;
  Handle<Text> m_txJoinCount;

  List<int> m_CharGroupList;
  // The candidate of the stage whose characters are the enemies shown; 0 until they come.
  int m_iBtlSetId = 0;
  Ref<KeTableDefenseWarGrpData> m_tableGrpData;
  List<Ref<EntryProto>> m_listEnemyInfo;
  int m_iDefensePickMax = 0;
  bool m_bLoadCompleted = false;
  std::function<void(int)> onRunOpened;
  std::function<void()> onFightStarts;
};

}  // namespace kest
