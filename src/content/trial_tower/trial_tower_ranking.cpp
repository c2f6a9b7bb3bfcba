/*
 * Fills the tower's ranking rows and the player's own row from one server request. RefreshRanking
 * empties the rows and asks; the answer replaces m_listRank, from which both are then drawn. The
 * scroll view's callback reads m_listRank by index, so the list and the item count given to the
 * view must change together.
 */
#include "content/trial_tower/trial_tower_ranking.h"

#include "home/rank/rank_item.h"

#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/trial_tower.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/window.h"

namespace kest {
KEST_REGISTER(KeUISTrialTowerRanking, KeAssetUI) { KEST_FIELDS(m_scvRank, m_MyRankItem, scvEnemyEffect); }

void KeUISTrialTowerRanking::RefreshRanking() {
  // m_listRank still holds the last answer, so her own row shows the earlier rank until the new
  // one comes. If the request fails, the rows stay empty.
  m_scvRank->ClearCells();
  SetMyRank();
  RankingAsync();
}

Task<> KeUISTrialTowerRanking::RankingAsync() {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, TrialTowerRankingListReq{});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  // SetMyRank and OnUpdateRank dereference entries without a check, so nulls must go first.
  m_listRank = res->ranking_list.Where([](const auto& entry) { return entry != nullptr; });
  SetMyRank();
  if (m_listRank.empty()) co_return m_scvRank->ClearCells();
  m_scvRank->SetItems(m_listRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateRank(index, cell); });
  if (scvEnemyEffect) scvEnemyEffect->Play();
}

// The answer carries no rank of her own, so it is her place in the list, or none when the list leaves her out.
void KeUISTrialTowerRanking::SetMyRank() const {
  const std::int64_t self = KeDataManager::Instance().User->UserIdx;
  const auto mine = m_listRank.Find([self](const auto& entry) { return entry->user_idx == self; });
  // Rank 0 stands for having no place in the list.
  m_MyRankItem->SetMyTrialRank(mine ? mine->rank : 0);
}

void KeUISTrialTowerRanking::OnUpdateRank(int index, Handle<Node> cell) const {
  if (const auto row = cell->Get<KeUISRankItem>()) row->SetRank(*m_listRank[index]);
}

}  // namespace kest
