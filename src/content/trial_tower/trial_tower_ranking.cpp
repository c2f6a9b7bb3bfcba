#include "content/trial_tower/trial_tower_ranking.h"

#include "core/utils/number_extensions.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/trial_tower.h"
#include "tables/catalogue/content_tables.h"
#include "tables/table_manager.h"
#include "tables/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/window/window.h"

namespace kest {
namespace {

constexpr int kTextLevel = 2000134;

}  // namespace

// A player's place in the tower's ranking.
// TODO(KeUISRankItem): the shared rank cell of the ranking window may serve here once it lands.
class KeUISTrialTowerRankItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRank(const TrialTowerRankingProto& entry) {
    m_txRank->SetText(ToNumberString(entry.rank));
    m_goTop->SetActive(entry.rank >= 1 && entry.rank <= 3);
    KeUIUtils::SetPortrait(entry.portrait_id, m_imgPortrait);
    // TODO(PlayerText): show the name through KeUIUtils::PlayerText once it lands.
    m_txName->SetText(entry.user_name);
    m_txLv->SetText(GetString(kTextLevel, entry.lv));
    const auto floor = KeTableManager::Instance().TrialTower()[entry.meta_id];
    m_txFloor->SetText(floor ? GetString(floor->Name) : "");
  }

 private:
  Handle<Text> m_txRank;
  Handle<Node> m_goTop;
  Handle<Image> m_imgPortrait;
  Handle<Text> m_txName;
  Handle<Text> m_txLv;
  Handle<Text> m_txFloor;
};

KEST_REGISTER(KeUISTrialTowerRankItem, KeAssetUI) {
  KEST_FIELDS(m_txRank, m_goTop, m_imgPortrait, m_txName, m_txLv, m_txFloor);
}

KEST_REGISTER(KeUISTrialTowerRanking, KeAssetUI) { KEST_FIELDS(m_scvRank, scvEnemyEffect); }

void KeUISTrialTowerRanking::RefreshRanking() {
  m_scvRank->ClearCells();
  RankingAsync();
}

Task<> KeUISTrialTowerRanking::RankingAsync() {
  const Handle<KeUIWindow> window = GetNode()->GetInParents<KeUIWindow>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, TrialTowerRankingListReq{});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  m_listRank = res->ranking_list.Where([](const auto& entry) { return entry != nullptr; });
  if (m_listRank.empty()) co_return m_scvRank->ClearCells();
  m_scvRank->SetItems(m_listRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateRank(index, cell); });
  if (scvEnemyEffect) scvEnemyEffect->Play();
}

void KeUISTrialTowerRanking::OnUpdateRank(int index, Handle<Node> cell) const {
  if (const auto row = cell->Get<KeUISTrialTowerRankItem>()) row->SetRank(*m_listRank[index]);
}

}  // namespace kest
