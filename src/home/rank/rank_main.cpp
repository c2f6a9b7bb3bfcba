/*
 * Shows the ranking for all jobs or one, with the player's own row beside the list. Opening
 * empties the list and requests all jobs; a tab records its type and requests that one. A
 * successful answer replaces the rank, the guild name and the rows, and SetTab then redraws the
 * tabs, the own row and the list from them.
 */
#include "home/rank/rank_main.h"

#include "engine/scene/bindings.h"
#include "home/rank/rank_item.h"
#include "net/api_server.h"
#include "protocol/character_item/job.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"

namespace kest {

KEST_REGISTER(KeUIRankMain, KeUIWindow) {
  KEST_FIELDS(m_goTabAll, m_goSwordMan, m_goArcher, m_goMagician, scv, myInfo);
  KEST_OPTIONAL_FIELDS(layoutEffect);
  KEST_HANDLERS(OnBtnTab, OnBtnClose);
}

void KeUIRankMain::OnSetupView() {
  m_iMyRank = 0;
  m_eRankType = JobRankingType::JRT_ALL;
  // Shows the own row before the answer arrives; rank 0 lights no medal.
  SetMyRank();
  m_ListRank.clear();
  scv->SetItems(0, {});
  RankListAsync(JobRankingType::JRT_ALL);
}

void KeUIRankMain::OnBtnTab(JobRankingType type) {
  if (type == m_eRankType) return;
  m_eRankType = type;
  RankListAsync(type);
}

Task<> KeUIRankMain::RankListAsync(JobRankingType rankType) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, JobRankingInfoReq{rankType});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  m_iMyRank = res->my_rank;
  m_ListRank = res->ranking_list;
  // OnUpdateItem dereferences each entry, and the list's count becomes the number of cells, so
  // null rows have to go first.
  std::erase(m_ListRank, nullptr);
  m_strMyGuildName = res->guild_name;
  SetTab();
}

void KeUIRankMain::SetTab() {
  m_goTabAll->SetActive(m_eRankType == JobRankingType::JRT_ALL);
  m_goSwordMan->SetActive(m_eRankType == JobRankingType::JRT_SWORDMAN);
  m_goArcher->SetActive(m_eRankType == JobRankingType::JRT_ARCHER);
  m_goMagician->SetActive(m_eRankType == JobRankingType::JRT_MAGICIAN);
  SetMyRank();
  SetUserRank();
}

void KeUIRankMain::SetMyRank() { myInfo->SetMyRank(m_iMyRank, PartyType::PARTY_NORMAL, m_strMyGuildName); }

void KeUIRankMain::SetUserRank() {
  scv->SetItems(m_ListRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); });
  if (layoutEffect) layoutEffect->Play();
}

void KeUIRankMain::OnUpdateItem(int index, Handle<Node> cell) {
  if (!m_ListRank.HasIndex(index) || !cell) return;
  if (const auto row = cell->Get<KeUISRankItem>()) row->SetRank(*m_ListRank[index]);
}

}  // namespace kest
