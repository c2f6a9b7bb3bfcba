/*
 * Fills the cells of the read-only defender list. The base window asks the server and calls
 * FillCell for each defender, with the land already set in m_keLandWarSpot.
 */
#include "guild/land_war/land_war_defense_list_main.h"

#include "data/guild/land_war_data.h"
#include "engine/scene/bindings.h"
#include "engine/scene/node.h"

namespace kest {

KEST_REGISTER(KeUILandWarDefenseListItem, KeUILandWarMemberCell) {}

KEST_REGISTER(KeUILandWarDefenseListMain, KeUILandWarMemberList) { KEST_HANDLERS(OnClickTooltipBG); }

void KeUILandWarDefenseListMain::FillCell(Handle<Node> cell, Ref<LandWarDefenseProto> defender) {
  if (const auto item = cell->Get<KeUILandWarDefenseListItem>())
    item->SetLandWarDefenseItem(std::move(defender), m_keLandWarSpot->Idx, m_keLandWarSpot->GuildIdx.Value());
}

}  // namespace kest
