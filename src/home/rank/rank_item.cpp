/*
 * Fills a player's row in the job, arena and tower rankings, and a row of rewards for a band of
 * arena ranks. For a player, each entry point notes the party type and passes its values to the
 * long SetRank or to SetTrialRank, which both leave the shared parts to SetCommon. The index and
 * party type kept by that fill are what a later tap on the portrait uses to request and open the
 * profile. The reward row instead looks its rank up in the band table and draws the medal, the
 * rank text and the icons from the band found.
 */
#include "home/rank/rank_item.h"

#include "assets/asset_manager.h"
#include "character/profile/friend_info.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/trial_tower.h"
#include "protocol/character_item/job.h"
#include "protocol/core/user.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/display.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextRankLevel = 2000522;
constexpr int kTextRankGuild = 2000523;
constexpr int kTextRankBattlePoint = 2000472;
constexpr int kTextTowerStage = 2004220;
constexpr char kNoGuild[] = "-";
// Medals: first, second, third, then one for every rank after.
constexpr int kMedalOthers = 3;
// Reward bands: first, second, third, then a single rank and a range.
constexpr int kMedalSingle = 3;
constexpr int kMedalRange = 4;

// Lights the medal at `lit` and turns the others off; -1 matches no index, so it leaves them all
// dark.
void ShowMedal(const List<Handle<Node>>& medals, int lit) {
  for (int i = 0; i < medals.Count(); ++i) SetActiveIfAny(medals[i], i == lit);
}

// Turns a rank into a medal index: 1, 2 and 3 give 0, 1 and 2, while 4 and 50 both give 3. A rank
// of 0 or less means unranked and gives -1.
int MedalOf(int rank) {
  if (rank <= 0) return -1;
  return rank <= kMedalOthers ? rank - 1 : kMedalOthers;
}

}  // namespace

KEST_REGISTER(KeUISRankItem, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txLv, m_txName, m_txGuild, m_txBattlePoint);
  // A template may lack these: the two rank texts are tested before use, and ShowMedal does
  // nothing with an empty list.
  KEST_OPTIONAL_FIELDS(m_goRankIcon, m_txInfoRank, m_txRank, m_goMine);
  KEST_HANDLERS(OnBtnPortrait);
}

void KeUISRankItem::SetRank(const JobRankingProto& row) {
  // The long overload does not touch partyType, so it is set here; otherwise a reused row would
  // open profiles with the party of its previous list.
  partyType = PartyType::PARTY_NORMAL;
  SetRank(row.user_idx, row.user_name, row.rank, row.portrait_id, row.lv, row.guild_name, row.battle_point);
}

void KeUISRankItem::SetRank(const PvpRankingProto& row) {
  partyType = PartyType::PARTY_PVP;
  SetRank(row.user_idx, row.user_name, row.rank, row.portrait_id, row.lv, row.guild_name, row.battle_point);
}

void KeUISRankItem::SetRank(const TrialTowerRankingProto& row) {
  partyType = PartyType::PARTY_TRIAL_TOWER;
  SetTrialRank(row.user_idx, row.user_name, row.rank, row.portrait_id, row.lv, row.meta_id);
}

// Name, portrait, level and battle point come from the local user data; only the rank and the
// guild name have to be supplied by the caller.
void KeUISRankItem::SetMyRank(int rank, PartyType type, const std::string& guildName) {
  partyType = type;
  const auto& data = KeDataManager::Instance();
  const KeUserData& user = *data.User;
  SetRank(user.UserIdx, user.Name.Value(), rank, user.PortraitId.Value(), user.Lv.Value(), guildName,
          data.GetPartyBattlePoint(type));
}

void KeUISRankItem::SetMyTrialRank(int rank) {
  partyType = PartyType::PARTY_TRIAL_TOWER;
  const auto& data = KeDataManager::Instance();
  const KeUserData& user = *data.User;
  SetTrialRank(user.UserIdx, user.Name.Value(), rank, user.PortraitId.Value(), user.Lv.Value(), data.TrialTowerMetaID);
}

void KeUISRankItem::SetCommon(std::int64_t idx, const std::string& userName, int rank, int portraitId, int lv) {
  user_idx = idx;
  KeUIUtils::ShowOwnFrame(m_goMine, idx, KeDataManager::Instance().User->UserIdx);
  // The icon of the previous fill goes back first, or a row that is filled again would gather
  // icons under m_trIconChar.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(portraitId, idx, false, [this] { OnBtnPortrait(); });
  m_txLv->SetText(GetString(kTextRankLevel, lv));
  m_txName->SetText(KeUIUtils::PlayerText(userName));
  const std::string rankText = ToNumberString(rank);
  if (m_txInfoRank) m_txInfoRank->SetText(rankText);
  if (m_txRank) m_txRank->SetText(rankText);
  ShowMedal(m_goRankIcon, MedalOf(rank));
}

void KeUISRankItem::SetRank(std::int64_t idx, const std::string& userName, int rank, int portraitId, int lv,
                            const std::string& guildName, std::int64_t battlePoint) {
  SetCommon(idx, userName, rank, portraitId, lv);
  m_txGuild->SetText(
      GetString(kTextRankGuild, guildName.empty() ? std::string(kNoGuild) : KeUIUtils::PlayerText(guildName)));
  m_txBattlePoint->SetText(GetString(kTextRankBattlePoint, ToNumberString(battlePoint)));
}

void KeUISRankItem::SetTrialRank(std::int64_t idx, const std::string& userName, int rank, int portraitId, int lv,
                                 int metaId) {
  SetCommon(idx, userName, rank, portraitId, lv);
  // Tower rows bring no guild, so whatever the template or an earlier fill left here is cleared.
  m_txGuild->SetText("");
  m_txBattlePoint->SetText(GetString(kTextTowerStage, ToNumberString(metaId)));
}

void KeUISRankItem::OnBtnPortrait() {
  // Index 0 is a row not filled yet, and the player's own row opens no profile.
  if (user_idx != 0 && user_idx != KeDataManager::Instance().User->UserIdx) UserProfileInfoAsync(user_idx);
}

Task<> KeUISRankItem::UserProfileInfoAsync(std::int64_t userIdx) {
  // Copied before the wait, as the row may be filled for another list by the time the answer
  // comes.
  const PartyType party = partyType;
  // The row is not a window itself, so the request is tied to the window around it; once that is
  // no longer valid, the answer opens nothing.
  const auto source = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(source, UserProfileInfoReq{userIdx});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIFriendInfo>(KeDefine::UI_FRIEND_INFO);
  if (popup) popup->Init(res, party);
}

KEST_REGISTER(KeUISRankRwdItem, KeAssetUI) {
  KEST_FIELDS(m_txRankAlone, m_txRankRange, trRewardLayout);
  KEST_OPTIONAL_FIELDS(m_goRankIcon);
}

void KeUISRankRwdItem::SetRank(int rank) {
  // The first band that holds the rank wins, both ends included. A rank outside every band returns
  // below and leaves the row as it was.
  Ref<KeTablePvpRankData> band;
  for (const auto& row : KeTableManager::Instance().PvpRank()) {
    if (row->RankStart <= rank && rank <= row->RankEnd) {
      band = row;
      break;
    }
  }
  if (!band) return;
  const bool isSingle = band->RankStart == band->RankEnd;
  // The top three ranks keep their own medals whatever the width of their band. Past them, a band
  // 4 to 4 gives index 3 and a band 4 to 10 gives index 4.
  const int medal = rank <= kMedalOthers ? rank - 1 : isSingle ? kMedalSingle : kMedalRange;
  ShowMedal(m_goRankIcon, medal);
  m_txRankAlone->SetText(Format("{0}", band->RankStart));
  m_txRankAlone->SetActive(isSingle);
  m_txRankRange->SetActive(!isSingle);
  // A band from 11 to 50 reads "11~50"; a single rank uses the other text, and only one of the two
  // is active.
  if (!isSingle) m_txRankRange->SetText(Format("{0}~{1}", band->RankStart, band->RankEnd));
  const auto reward = KeTableManager::Instance().RewardFix()[band->RwdRank];
  if (reward) SetReward(reward->Rwd);
}

// The start of a band lies within it, so the lookup by rank can serve here too.
void KeUISRankRwdItem::SetRank(const KeTablePvpRankData& row) { SetRank(row.RankStart); }

void KeUISRankRwdItem::SetReward(const List<int>& rwds) {
  // Clears the icons of the previous fill, so that calling this again replaces the rewards instead
  // of adding to them.
  KeAssetManager::Instance().PutAssetChild(trRewardLayout);
  for (const int id : rwds) {
    const auto element = KeTableManager::Instance().RewardElement()[id];
    if (!element) continue;
    const auto icon = KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMax, trRewardLayout);
    if (const auto view = icon ? icon->Get<KeItemIconView>() : nullptr) view->SetSubInfoActive(false);
  }
}

}  // namespace kest
