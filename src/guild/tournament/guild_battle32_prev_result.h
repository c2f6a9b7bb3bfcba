#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "guild/tournament/guild_battle32_bracket.h"
#include "protocol/fwd.h"

namespace kest {

class KeUISIconUser;

// The whole bracket of the tournament before this one, as its opener has put it in KeDataManager::m_GuildWarInfos.
class KeUIGuildBattle32PrevResult : public KeUIGuildBattle32Bracket {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_PrevResult";

  // Before it opens: the last tournament's matches.
  void Init(List<Ref<GuildWarMatchProto>> matches) { m_PrevMatches = std::move(matches); }

 private:
  void OnSetupView() override;
  void SetMyBattleInfo() override;

  // Won the final, lost it, anything else.
  List<Handle<Node>> m_goMyRounds;
  List<Ref<GuildWarMatchProto>> m_PrevMatches;
};

// A guild of the week's league: a row of the list, or the player's own.
class KeUISGuildBattle32RankCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetMyGuildRank(int iRank, int iScore);
  void SetGuildWarRank(Ref<GuildRankingWeeklyProto> rankingGuildInfo);
  void SetRank(int iRank);

 private:
  void SetPortrait(int portraitId, std::int64_t userIdx);
  void ShowScoreOrConcept(bool score);

  Handle<Node> m_trIconChar;
  Handle<Text> m_txGuildName;
  Handle<Text> m_txReaderName;
  Handle<Text> m_txGuildLv;
  Handle<Text> m_txGulidMembarCnt;
  Handle<Text> m_txGulidConcept;
  Handle<Text> m_txGuildRank;
  Handle<Text> m_txGuildRankIcon;
  Handle<Node> m_goPossibleJoin;
  Handle<Node> m_goGuildInfoText;
  List<Handle<Node>> m_goRankIcon;
  Ref<GuildRankingWeeklyProto> m_RankGuildWarInfo;
  Handle<KeUISIconUser> m_uiCharIcon;
};

}  // namespace kest
