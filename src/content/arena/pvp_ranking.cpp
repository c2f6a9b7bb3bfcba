/*
 * Draws two scrolled lists of arena ranks: the ranking, asked from the server each time, and the
 * reward bands, read from the client tables. Both keep their rows in m_listRank and give the
 * scroll view a callback that fills a cell by index. The list must therefore keep matching the
 * count last passed to SetItems.
 */
#include "content/arena/pvp_ranking.h"

#include "home/rank/rank_item.h"

#include <cstdint>

#include "assets/asset_manager.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"

namespace kest {
KEST_REGISTER(KeUISPvpRanking, KeAssetUI) { KEST_FIELDS(m_scvRank, m_MyRankItem, scvEnemyEffect); }

void KeUISPvpRanking::RefreshRanking() {
  m_scvRank->ClearCells();
  RankingAsync();
}

Task<> KeUISPvpRanking::RankingAsync() {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, PvpRankingListReq{});
  // The rows were cleared before the request, so a failure leaves the list empty. The context is
  // checked after the wait and before any member is touched.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  // Nulls are dropped here because OnUpdateRank dereferences its entry unchecked.
  m_listRank = WithoutNulls(res->ranking_list);
  m_strMyGuildName = res->guild_name;
  m_MyRankItem->SetMyRank(res->my_rank, PartyType::PARTY_PVP, m_strMyGuildName);
  if (m_listRank.empty()) co_return m_scvRank->ClearCells();
  m_scvRank->SetItems(m_listRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateRank(index, cell); });
  if (scvEnemyEffect) scvEnemyEffect->Play();
}

void KeUISPvpRanking::OnUpdateRank(int index, Handle<Node> cell) const {
  if (const auto row = cell->Get<KeUISRankItem>()) row->SetRank(*m_listRank[index]);
}

KEST_REGISTER(KeUISPvpRankingReward, KeUIWindow) { KEST_FIELDS(m_scvRank, m_MyRankItem); }

void KeUISPvpRankingReward::Init(int rank) {
  // The bands are copied once; a later Init changes only the rank.
  if (m_listRank.empty()) {
    for (const auto& band : KeTableManager::Instance().PvpRank()) m_listRank.push_back(band);
  }
  m_iMyRank = rank;
  RefreshRanking();
}

void KeUISPvpRankingReward::RefreshRanking() {
  m_scvRank->ClearCells();
  // The player's own row is drawn even when there are no bands.
  m_MyRankItem->SetRank(m_iMyRank);
  if (m_listRank.empty()) return;
  m_scvRank->SetItems(m_listRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateRank(index, cell); });
}

void KeUISPvpRankingReward::OnUpdateRank(int index, Handle<Node> cell) const {
  if (const auto row = cell->Get<KeUISRankRwdItem>()) row->SetRank(*m_listRank[index]);
}

}  // namespace kest
