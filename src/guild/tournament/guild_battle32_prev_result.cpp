/*
 * Shows the bracket of a finished tournament with the outcome of the player's own guild, and fills
 * the cells of the league ranking. The window passes the matches stored by Init to the inherited
 * bracket code, while SetMyBattleInfo turns the guild's last match into one text and one mark. A
 * cell is filled either from the player's guild data or from a ranking row, and both ways share
 * the helpers for portrait, rank and score, so a cell can be filled again with another guild.
 */
#include "guild/tournament/guild_battle32_prev_result.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_user.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/battle_guild/guild_war.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextFinal = 2000929;
constexpr int kTextNoRound = 2002655;
constexpr int kTextReachedRound = 2002656;
constexpr int kTextFinalLost = 2002662;
constexpr int kTextFinalWon = 2002663;
constexpr int kTextGuildMembers = 2000406;
constexpr int kTextRank = 2000266;
// The values are positions in m_goMyRounds, so the marks have to be bound in this order.
enum MyRound { kWonFinal, kLostFinal, kOtherOutcome };
// The places that enter the tournament.
constexpr int kBracketPlaces = 32;
constexpr int kMedals = 3;

// Gives the number for the text of a guild that fell in one of these rounds: Round8 gives 8. The
// final is not among them because it has texts of its own.
int GuildsIn(GuildWarRoundType type) {
  switch (type) {
    case GuildWarRoundType::Round32: return 32;
    case GuildWarRoundType::Round16: return 16;
    case GuildWarRoundType::Round8: return 8;
    case GuildWarRoundType::Round4: return 4;
    default: return 0;
  }
}

}  // namespace

KEST_REGISTER(KeUIGuildBattle32PrevResult, KeUIGuildBattle32Bracket) { KEST_FIELDS(m_goMyRounds); }

// Init must have stored the matches by now; without it the bracket gets an empty list. Group A is
// chosen before SetView32Group and InitGuildBattle32 run.
void KeUIGuildBattle32PrevResult::OnSetupView() {
  ClearSlotData();
  PrepareSubscription(this);
  eSelectedGroup = EGuildBattleRoundGroup::GroupA;
  m_txCurrentRound->SetText(GetString(kTextFinal));
  m_goReadyState->SetActive(true);
  SetRoundInfos(m_PrevMatches);
  isSemiFinalView = true;
  SetView32Group();
  InitGuildBattle32();
}

// All marks go dark first and at most one is lit again, so a second call leaves nothing of an
// earlier outcome. A last match in Round16 gives the text with 16 and the mark for other outcomes.
void KeUIGuildBattle32PrevResult::SetMyBattleInfo() {
  for (const auto& mark : m_goMyRounds) mark->SetActive(false);
  const auto show = [this](MyRound which) {
    if (which < m_goMyRounds.Count()) m_goMyRounds[which]->SetActive(true);
  };
  // Without a last match the round counts as None, which shares its text with RoundReady.
  const auto* last = LastMyMatch();
  const GuildWarRoundType round = last ? last->RoundType : GuildWarRoundType::None;
  switch (round) {
    case GuildWarRoundType::None:
    case GuildWarRoundType::RoundReady: m_txMyRound->SetText(GetString(kTextNoRound)); return show(kOtherOutcome);
    case GuildWarRoundType::Round32:
    case GuildWarRoundType::Round16:
    case GuildWarRoundType::Round8:
    case GuildWarRoundType::Round4:
      m_txMyRound->SetText(GetString(kTextReachedRound, GuildsIn(round)));
      return show(kOtherOutcome);
    case GuildWarRoundType::RoundFinal: {
      const std::int64_t mine = KeDataManager::Instance().Guild->Idx.Value();
      const bool won = (last->AttackGuildIdx == mine && last->MatchResult == BattleResult::WIN) ||
                       (last->DefenseGuildIdx == mine && last->MatchResult == BattleResult::LOSE);
      m_txMyRound->SetText(GetString(won ? kTextFinalWon : kTextFinalLost));
      return show(won ? kWonFinal : kLostFinal);
    }
    default: m_txMyRound->SetText("");
  }
}

KEST_REGISTER(KeUISGuildBattle32RankCell, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txGuildName, m_txReaderName, m_txGuildLv, m_txGulidMembarCnt, m_txGulidConcept,
              m_txGuildRank, m_goPossibleJoin, m_goGuildInfoText);
  // SetRank copes without these two: it tests the label for null, and its loop does nothing on an
  // empty icon list.
  KEST_OPTIONAL_FIELDS(m_txGuildRankIcon, m_goRankIcon);
}

void KeUISGuildBattle32RankCell::SetPortrait(int portraitId, std::int64_t userIdx) {
  // The old portrait goes back before a new one is taken, or refilling the cell would stack
  // portraits under one node.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(portraitId, userIdx, true);
}

void KeUISGuildBattle32RankCell::ShowScoreOrConcept(bool score) {
  SetActiveIfAny(m_goGuildInfoText->Find("Desc"), !score);
  SetActiveIfAny(m_goGuildInfoText->Find("Desc2"), score);
}

void KeUISGuildBattle32RankCell::SetMyGuildRank(int iRank, int iScore) {
  const KeGuildData& guild = *KeDataManager::Instance().Guild;
  m_RankGuildWarInfo = nullptr;
  SetPortrait(guild.LeaderPortraitId.Value(), guild.LeaderIdx.Value());
  m_txGuildName->SetText(KeUIUtils::PlayerText(guild.Name.Value()));
  m_txReaderName->SetText(KeUIUtils::PlayerText(guild.LeaderName.Value()));
  m_txGuildLv->SetText(std::to_string(guild.Lv.Value()));
  m_txGulidMembarCnt->SetText(GetString(kTextGuildMembers, guild.MemberCount.Value(), guild.MaxMemberCount.Value()));
  SetRank(iRank);
  // The score and the concept share this text field: a score of 0 shows the concept, a score of 1
  // shows the number, and the caption chosen below follows the same limit.
  if (iScore < 1) {
    KeUIUtils::TextGuildConcept(guild.Concept.Value(), m_txGulidConcept);
  } else {
    m_txGulidConcept->SetText(ToNumberString(iScore));
  }
  ShowScoreOrConcept(iScore > 0);
  m_goPossibleJoin->SetActive(iRank <= kBracketPlaces);
}

void KeUISGuildBattle32RankCell::SetGuildWarRank(Ref<GuildRankingWeeklyProto> rankingGuildInfo) {
  m_RankGuildWarInfo = std::move(rankingGuildInfo);
  const auto& row = *m_RankGuildWarInfo;
  // No user index: a list row opens no profile.
  SetPortrait(row.guild_leader_portrait_id, 0);
  m_txGuildName->SetText(KeUIUtils::PlayerText(row.guild_name));
  m_txReaderName->SetText(KeUIUtils::PlayerText(row.guild_leader_name));
  m_txGuildLv->SetText(std::to_string(row.guild_lv));
  m_txGulidMembarCnt->SetText(GetString(kTextGuildMembers, row.member_cnt, row.max_member_cnt));
  m_txGulidConcept->SetText(ToNumberString(row.score));
  SetRank(row.rank);
  ShowScoreOrConcept(true);
  m_goPossibleJoin->SetActive(false);
}

void KeUISGuildBattle32RankCell::SetRank(int iRank) {
  m_txGuildRank->SetText(std::to_string(iRank));
  if (m_txGuildRankIcon) m_txGuildRankIcon->SetText(GetString(kTextRank, iRank));
  // The first three icons belong to one rank each, and any further icon to all later ranks: rank 2
  // lights index 1, rank 7 lights index 3, rank 0 lights none.
  for (int i = 0; i < m_goRankIcon.Count(); ++i) {
    const bool shown = i < kMedals ? iRank == i + 1 : iRank > kMedals;
    m_goRankIcon[i]->SetActive(shown);
  }
}

}  // namespace kest
