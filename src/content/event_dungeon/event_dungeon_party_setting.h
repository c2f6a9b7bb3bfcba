#pragma once

#include "battle/party/party_setting.h"

namespace kest {

// The party for the stage KeEventDungeonData::CurrentStageId, against its enemies. The fight's request saves it.
class KeUIEventDungeonPartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "EventDungeon/EventDungeon_PartySetting";

  using KeUIBattlePartySetting::Init;
  // A boss stage shows its backdrop. Before the view is set up.
  void Init(bool bSet) { m_isBoss = bSet; }

 private:
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  Task<> EventDungeonBattleInfoAsync();
  Task<> EventDungeonStart(List<int> slots);
  void OnBtnEventDungeonEnter();
  void EventDungeonEnter();

  Handle<Node> m_goBossBG;
  List<Ref<EntryProto>> m_listEnemyInfo;
  bool m_isBoss = false;
};

}  // namespace kest
