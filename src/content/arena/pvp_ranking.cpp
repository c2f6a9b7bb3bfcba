#include "content/arena/pvp_ranking.h"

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
#include "tables/table_manager.h"
#include "tables/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextLevel = 2000134;
constexpr int kTopRanks = 3;

bool IsTop(int rank) { return rank >= 1 && rank <= kTopRanks; }

}  // namespace

// A player's place in the arena's ranking.
// TODO(KeUISRankItem): the shared rank cell of the ranking window may serve here once it lands.
class KeUISPvpRankItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRank(const PvpRankingProto& entry) {
    Show(entry.rank, entry.portrait_id, KeUIUtils::PlayerText(entry.user_name), entry.lv, entry.battle_point,
         KeUIUtils::PlayerText(entry.guild_name));
  }

  // The player's own row.
  void SetMyRank(int rank, const std::string& guildName) {
    const auto& data = KeDataManager::Instance();
    Show(rank, data.User->PortraitId.Value(), data.User->Name.Value(), data.User->Lv.Value(),
         data.GetPartyBattlePoint(PartyType::PARTY_PVP), KeUIUtils::PlayerText(guildName));
  }

 private:
  void Show(int rank, int portraitId, const std::string& name, int level, std::int64_t battlePoint,
            const std::string& guild) {
    m_txRank->SetText(rank > 0 ? ToNumberString(rank) : "-");
    m_goTop->SetActive(IsTop(rank));
    KeUIUtils::SetPortrait(portraitId, m_imgPortrait);
    m_txName->SetText(name);
    m_txLv->SetText(GetString(kTextLevel, level));
    m_txGuild->SetText(guild);
    m_txBattlePoint->SetText(ToNumberString(battlePoint));
  }

  Handle<Text> m_txRank;
  Handle<Node> m_goTop;
  Handle<Image> m_imgPortrait;
  Handle<Text> m_txName;
  Handle<Text> m_txLv;
  Handle<Text> m_txGuild;
  Handle<Text> m_txBattlePoint;
};

KEST_REGISTER(KeUISPvpRankItem, KeAssetUI) {
  KEST_FIELDS(m_txRank, m_goTop, m_imgPortrait, m_txName, m_txLv, m_txGuild, m_txBattlePoint);
}

// One band of ranks and what it pays.
// TODO(KeUISRankRwdItem): the shared reward cell of the ranking window may serve here once it lands.
class KeUISPvpRankRwdItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Leaves the row as it was when no band holds the rank.
  void SetRank(int rank) {
    const auto band = KeTableManager::Instance().PvpRank().Find(
        [&](const auto& row) { return row->RankStart <= rank && rank <= row->RankEnd; });
    if (band) SetRank(*band);
  }

  void SetRank(const KeTablePvpRankData& band) {
    const bool single = band.RankStart == band.RankEnd;
    m_goTop->SetActive(single && IsTop(band.RankStart));
    m_txRank->SetText(single ? Format("{0}", band.RankStart) : Format("{0}~{1}", band.RankStart, band.RankEnd));
    const auto& tables = KeTableManager::Instance();
    KeAssetManager::Instance().PutAssetChild(m_trReward);
    const auto fix = tables.RewardFix()[band.RwdRank];
    if (!fix) return;
    for (const int elementId : fix->Rwd) {
      if (const auto element = tables.RewardElement()[elementId]) {
        KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMax, m_trReward);
      }
    }
  }

 private:
  Handle<Text> m_txRank;
  Handle<Node> m_goTop;
  Handle<Node> m_trReward;
};

KEST_REGISTER(KeUISPvpRankRwdItem, KeAssetUI) { KEST_FIELDS(m_txRank, m_goTop, m_trReward); }

KEST_REGISTER(KeUISPvpRanking, KeAssetUI) { KEST_FIELDS(m_scvRank, m_MyRankItem, scvEnemyEffect); }

void KeUISPvpRanking::RefreshRanking() {
  m_scvRank->ClearCells();
  RankingAsync();
}

Task<> KeUISPvpRanking::RankingAsync() {
  const Handle<KeUIWindow> window = GetNode()->GetInParents<KeUIWindow>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, PvpRankingListReq{});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  m_listRank = WithoutNulls(res->ranking_list);
  m_strMyGuildName = res->guild_name;
  m_MyRankItem->SetMyRank(res->my_rank, m_strMyGuildName);
  if (m_listRank.empty()) co_return m_scvRank->ClearCells();
  m_scvRank->SetItems(m_listRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateRank(index, cell); });
  if (scvEnemyEffect) scvEnemyEffect->Play();
}

void KeUISPvpRanking::OnUpdateRank(int index, Handle<Node> cell) const {
  if (const auto row = cell->Get<KeUISPvpRankItem>()) row->SetRank(*m_listRank[index]);
}

KEST_REGISTER(KeUISPvpRankingReward, KeUIWindow) { KEST_FIELDS(m_scvRank, m_MyRankItem); }

void KeUISPvpRankingReward::Init(int rank) {
  if (m_listRank.empty()) {
    for (const auto& band : KeTableManager::Instance().PvpRank()) m_listRank.push_back(band);
  }
  m_iMyRank = rank;
  RefreshRanking();
}

void KeUISPvpRankingReward::RefreshRanking() {
  m_scvRank->ClearCells();
  m_MyRankItem->SetRank(m_iMyRank);
  if (m_listRank.empty()) return;
  m_scvRank->SetItems(m_listRank.Count(), [this](int index, Handle<Node> cell) { OnUpdateRank(index, cell); });
}

void KeUISPvpRankingReward::OnUpdateRank(int index, Handle<Node> cell) const {
  if (const auto row = cell->Get<KeUISPvpRankRwdItem>()) row->SetRank(*m_listRank[index]);
}

}  // namespace kest
