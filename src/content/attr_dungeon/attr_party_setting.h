#pragma once

#include "battle/party/party_setting.h"

namespace kest {

// The party for the stage KeDayDungeonData::CurrentStageId. Each weekday keeps a party of its own, and the request
// for the fight is what saves it.
class KeUIAttrDungeonPartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "AttrDungeon/AttrDungeon_PartySetting";

  // PARTY_NONE for anything but 1 to 7.
  static PartyType PartyOfDay(int grpId);

  // At opening: the day tried, and what the dungeon's window below does if that day has closed meanwhile.
  void SetDayType(int typeDay, std::function<void()> dayClosed) {
    tryDayType = typeDay;
    onDayClosed = std::move(dayClosed);
  }

 private:
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  Task<> InfoAsync();
  Task<> StartAsync(List<int> slots);
  void OnBtnAttrDungeonEnter();
  void Enter();

  List<Ref<EntryProto>> m_listEnemyInfo;
  int tryDayType = 0;
  std::function<void()> onDayClosed;
};

}  // namespace kest
