/*
 * Lists what the tournament's placements and the league's rank ranges pay, read from the tables
 * without asking the server. SetUserRank copies both tables into two lists and gives the scroll
 * view their joint length; the view then calls OnUpdateItem, which picks the list by index and
 * lets the cell look its row up again by id. Both kinds of row end in SetReward, which rebuilds
 * the reward icons from nothing.
 */
#include "guild/tournament/guild_battle32_rank_rwd.h"

#include <algorithm>
#include <string>

#include "assets/asset_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr int kTextTop = 2002653;
constexpr int kTextRunnerUp = 2002662;
constexpr int kTextWinner = 2002663;
constexpr int kTextNoRankReward = 2002669;
// The icon of a row without a placement.
constexpr int kNoPlacementIcon = 6;
// Equal to kNoPlacementIcon in value only: this is a placement, the other a position in
// m_goRankIcon.
constexpr int kWinnerPlacement = 6;
// Placements 1 to 4 are the rounds a guild fell in: of 32, 16, 8 and 4.
constexpr int kGuildsLeft[] = {32, 16, 8, 4};

}  // namespace

KEST_REGISTER(KeUISGuildBattle32RankRwdItem, KeAssetUI) {
  KEST_FIELDS(m_goRankIcon, m_txRank, m_txNoRwd, trRewardLayout);
}

// An index outside the list, such as -1, hides every icon.
void KeUISGuildBattle32RankRwdItem::ShowIcon(int index) {
  for (int i = 0; i < m_goRankIcon.Count(); ++i) m_goRankIcon[i]->SetActive(i == index);
}

// Icons run opposite to placements, best first: placement 6 lights icon 0, 5 lights icon 1, and 1
// lights icon 5 with the text for 32 guilds.
void KeUISGuildBattle32RankRwdItem::SetRank(int rankId) {
  if (rankId < 0) {
    ShowIcon(-1);
  } else if (rankId < 1) {
    ShowIcon(kNoPlacementIcon);
    m_txRank->SetText("-");
  } else if (rankId <= static_cast<int>(std::size(kGuildsLeft))) {
    ShowIcon(kWinnerPlacement - rankId);
    m_txRank->SetText(GetString(kTextTop, kGuildsLeft[rankId - 1]));
  } else if (rankId <= kWinnerPlacement) {
    ShowIcon(kWinnerPlacement - rankId);
    m_txRank->SetText(GetString(rankId == kWinnerPlacement ? kTextWinner : kTextRunnerUp));
  } else {
    ShowIcon(-1);
  }
  const auto& tables = KeTableManager::Instance();
  const auto row = tables.GuildWar()[rankId];
  if (!row) return SetReward(nullptr);
  const auto fix = tables.RewardFix()[row->Reward];
  SetReward(fix ? &fix->Rwd : nullptr);
  // Has to follow SetReward, which empties the layout and would take this icon away again.
  SetRwdGuildExp(row->RwdGuildExp);
}

void KeUISGuildBattle32RankRwdItem::SetRankEx(int rankId) {
  ShowIcon(kNoPlacementIcon);
  const auto& tables = KeTableManager::Instance();
  const auto row = tables.GuildWarRankReward()[rankId];
  if (!row) return SetReward(nullptr);
  // A range of one rank is that rank, as the ranking's own rewards show it.
  const std::string low = std::to_string(row->RankMin);
  m_txRank->SetText(row->RankMin == row->RankMax ? low : low + "~" + std::to_string(row->RankMax));
  const auto fix = tables.RewardFix()[row->Reward];
  SetReward(fix ? &fix->Rwd : nullptr);
}

// The list is only read during the call, so a pointer into a table row is enough. Null shows the
// text for no reward; an element id without a table row is skipped and the other icons still
// appear.
void KeUISGuildBattle32RankRwdItem::SetReward(const List<int>* rwds) {
  KeAssetManager::Instance().PutAssetChild(trRewardLayout);
  if (!rwds) return m_txNoRwd->SetText(GetString(kTextNoRankReward));
  m_txNoRwd->SetText("");
  for (const int id : *rwds) {
    const auto element = KeTableManager::Instance().RewardElement()[id];
    if (!element) continue;
    KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMax, trRewardLayout);
  }
}

void KeUISGuildBattle32RankRwdItem::SetRwdGuildExp(int guildExp) {
  KeUIUtils::CreateOverrideItemIcon(RwdTypeOverride::Guild_Exp, guildExp, trRewardLayout);
}

KEST_REGISTER(KeUIGuildBattle32RankRwd, KeUIWindow) { KEST_FIELDS(scv, layoutEffect); }

void KeUIGuildBattle32RankRwd::SetUserRank() {
  const auto& tables = KeTableManager::Instance();
  guildWarRwdList.clear();
  for (const auto& row : tables.GuildWar()) guildWarRwdList.push_back(row);
  // The table's last row comes first on screen; the league's rows below keep their table order.
  std::ranges::reverse(guildWarRwdList);
  guildWarOtherRankRwdList.clear();
  for (const auto& row : tables.GuildWarRankReward()) guildWarOtherRankRwdList.push_back(row);
  scv->ClearCells();
  scv->SetItems(guildWarRwdList.Count() + guildWarOtherRankRwdList.Count(),
                [this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); });
  layoutEffect->Play();
}

// Tournament rows take the first indices and league rows the rest: with 7 tournament rows, index 6
// is the last of them and index 8 is the league's second row.
void KeUIGuildBattle32RankRwd::OnUpdateItem(int index, Handle<Node> cell) const {
  const auto item = cell->Get<KeUISGuildBattle32RankRwdItem>();
  if (!item) return;
  if (index < guildWarRwdList.Count()) return item->SetRank(guildWarRwdList[index]->Id);
  item->SetRankEx(guildWarOtherRankRwdList[index - guildWarRwdList.Count()]->Id);
}

}  // namespace kest
