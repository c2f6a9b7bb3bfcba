/*
 * Declares the read-only list of a land's defenders and its cell, which has no attack button. Both
 * lean on the shared member list: it loads the answer, makes cells from CellPath and passes each
 * to FillCell.
 */
#pragma once

#include "guild/land_war/land_war_member_list.h"

namespace kest {

class KeUILandWarDefenseListItem : public KeUILandWarMemberCell {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWarDefense_List_Cell";

  void SetLandWarDefenseItem(Ref<LandWarDefenseProto> defenseInfo, int landId, std::int64_t guildId) {
    SetMember(std::move(defenseInfo), landId, guildId);
  }
};

// The defenders of a land of the player's own guild, read only.
class KeUILandWarDefenseListMain : public KeUILandWarMemberList {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWarDefense_List_Main";

  // Refreshing asks the server again, unlike RedrawDefenders in the base, which redraws the list
  // it has.
  void Refresh() override { LandWarDefenseDeckInfo(); }
  void LandWarDefenseDeckInfo() { LandWarBattleInfoAsync(); }
  void OnClickTooltipBG() {}

 private:
  std::string_view CellPath() const override { return KeUILandWarDefenseListItem::kPath; }
  void FillCell(Handle<Node> cell, Ref<LandWarDefenseProto> defender) override;
};

}  // namespace kest
