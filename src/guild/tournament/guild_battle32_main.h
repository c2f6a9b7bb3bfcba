#pragma once

#include <string>

#include "core/time/due_check.h"
#include "engine/async/routine.h"
#include "engine/text/date_time.h"
#include "guild/tournament/guild_battle32_bracket.h"
#include "protocol/fwd.h"

namespace kest {

class KeUIScView;
class KeUISGuildBattle32RankCell;
class LayoutGroupEffect;

// The guild tournament: this week's bracket with its countdown to the next round, and the league of guild points
// that decides who enters.
class KeUIGuildBattle32Main : public KeUIGuildBattle32Bracket {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_Main";

  // The next round's countdown starts again.
  void Refresh() override;
  void ReloadInfo();
  // A countdown as the header shows it.
  std::string CheckTime(const std::string& remainTime, bool isTournament) const;

 private:
  void OnSetupView() override;
  void SetMyBattleInfo() override;

  Task<> GuildWarInfoAsync();
  Task<> GuildWarRankingAsync();
  Task<> GuildWarRewardCollectAsync();
  Task<> PreviousGuildWarResultAsync();
  void SetCurrentRound(GuildWarRoundType type);
  void UpdateRewardButton();
  void ShowTournament();
  void ShowRankingBattle();
  void InitGuildRank(List<Ref<GuildRankingWeeklyProto>> ranks, std::int64_t turnEndAt);
  Routine CoUpdateEntryTime(DateTime entryEnd);

  void OnBtnTournament();
  void OnBtnLeague();
  void OnBtnResult();
  void OnBtnPrevGuildBattle();
  void OnBtnPartySetting();
  void OnBtnMemberSetting();
  void OnBtnRewardPreview();
  void OnBtnMyRankReward();

  Handle<Node> m_goRankList;
  Handle<Node> m_goButtons;
  Handle<Node> m_goBtnReward;
  Handle<Text> m_txTournamentTime;
  Handle<Text> m_txEntryTime;
  Handle<KeUIScView> scvRank;
  Handle<LayoutGroupEffect> scvRankEffect;
  Handle<KeUISGuildBattle32RankCell> m_MyRankItem;
  Handle<Text> m_txRankDesc;
  Handle<Toggle> m_tgFirst;
  Handle<Toggle> m_tgLeague;
  Handle<Node> m_goCurrent;

  List<Ref<GuildRankingWeeklyProto>> m_GuildRanks;
  bool isRewardAble = false;
  GuildWarRoundType m_eCurRound{};
  // A deadline already past is asked about again only now and then.
  KeDueCheck m_roundDue;
  KeDueCheck m_entryDue;
};

}  // namespace kest
