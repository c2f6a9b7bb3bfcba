#pragma once

#include "guild/land_war/land_war_member_list.h"

namespace kest {

class KeCharData;
class KeUISBattlePartyInfo;

class KeUILandWarAtkListItem : public KeUILandWarMemberCell {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWarAtk_List_Cell";

  // A beaten defender keeps no attack button.
  void SetLandWarAtkItem(Ref<LandWarDefenseProto> defenseInfo, int landId, std::int64_t guildId);
  void OnBtnAtk();

 private:
  Handle<Node> m_btnAtk;
};

// The defenders of the land that the player's guild attacks, beside her attack party with the lives it has left.
// A battle against one of them opens the land-war battle.
class KeUILandWarAtkListMain : public KeUILandWarMemberList {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWarAtk_List_Main";

  void Refresh() override { LandWarBattleInfoAsync(); }
  void UpdateAtkCharList(const List<Ref<LandWarBattleCharProto>>& atkCharList, bool isMemberDead);
  void StartLandWarBattle(Ref<LandWarDefenseProto> defenseInfo) {
    BattleLayerLandWarStartAsync(std::move(defenseInfo));
  }
  virtual Ref<KeCharData> GetPartyCharInfo(int iSlotIndex) const;

 private:
  void OnBattleInfo(const LandWarBattleInfoRes& res) override;
  std::string_view CellPath() const override { return KeUILandWarAtkListItem::kPath; }
  void FillCell(Handle<Node> cell, Ref<LandWarDefenseProto> defender) override;
  void OnBtnDeckChange();
  Task<> BattleLayerLandWarStartAsync(Ref<LandWarDefenseProto> defenseInfo);

  Handle<Node> m_trAllySlotRoot;
  List<Handle<KeUISBattlePartyInfo>> m_uiPartyInfos;
  List<Ref<LandWarBattleCharProto>> m_atkList;
};

}  // namespace kest
