/*
 * Runs the tournament window, which shows either the bracket or the guild ranking, each filled by
 * its own request. GuildWarInfoAsync first stores the reply in the shared data, then sets round,
 * reward and matches and lets the base class draw the bracket. A change of the stored next round
 * time runs Refresh, whose countdown ends in another request, so the window follows the server
 * from round to round. The ranking has a separate countdown that works in the same way. Since the
 * window may close during a request, its widgets are touched only after the context has been
 * checked.
 */
#include "guild/tournament/guild_battle32_main.h"

#include "battle/party/party_setting.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/record_lists.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "guild/guild_reload.h"
#include "guild/tournament/guild_battle32_member_setting.h"
#include "guild/tournament/guild_battle32_prev_result.h"
#include "guild/tournament/guild_battle32_rank_rwd.h"
#include "guild/tournament/guild_battle32_record.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/battle_guild/guild_war.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kPartySettingPath[] = "GuildBattle32/GuildBattle32_PartySetting";
constexpr int kTextInfoFailed = 2000937;
constexpr int kTextPreviousFailed = 2000938;
constexpr int kTextNoPrevious = 2000986;
constexpr int kTextDrawing = 2002683;
constexpr int kTextEntryEndsIn = 2002685;
constexpr int kTextTurnStartsIn = 2002664;
constexpr int kTextRoundStartsIn = 2002665;
constexpr int kTextFinalStartsIn = 2002666;
constexpr int kTextRoundOver = 2000943;
constexpr int kTextNoRound = 2002655;
constexpr int kTextReachedRound = 2002656;
constexpr int kTextReachedFinal = 2002657;

// Gives the text id of a round's name, and 0 for a type without one. SetCurrentRound can pass any
// type and therefore reads the id through GetStringOrEmpty; CheckTime asks only for rounds listed
// here.
constexpr int RoundText(GuildWarRoundType type) {
  switch (type) {
    case GuildWarRoundType::None:
    case GuildWarRoundType::RoundReady: return 2002870;
    case GuildWarRoundType::Round32: return 2000925;
    case GuildWarRoundType::Round16: return 2000926;
    case GuildWarRoundType::Round8: return 2000927;
    case GuildWarRoundType::Round4: return 2000928;
    case GuildWarRoundType::RoundFinal: return 2000929;
    default: return 0;
  }
}

// The number of guilds left in a round before the final.
constexpr int GuildsIn(GuildWarRoundType type) {
  // The final yields 0 because its text takes no number; SetMyBattleInfo calls this for the four
  // earlier rounds alone.
  switch (type) {
    case GuildWarRoundType::Round32: return 32;
    case GuildWarRoundType::Round16: return 16;
    case GuildWarRoundType::Round8: return 8;
    case GuildWarRoundType::Round4: return 4;
    default: return 0;
  }
}

// Both types come before any match, so they share one round name and both switch on the ready
// state.
bool IsBeforeBracket(GuildWarRoundType type) {
  return type == GuildWarRoundType::None || type == GuildWarRoundType::RoundReady;
}

}  // namespace

// The party that fights for the player in the tournament.
class KeUIGuildBattle32PartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

  // The party type is all that sets this window apart from its base.
  void OnSetupView() override { Init(PartyType::PARTY_GUILD_WAR); }
};

KEST_REGISTER(KeUIGuildBattle32PartySetting, KeUIBattlePartySetting) {}

KEST_REGISTER(KeUIGuildBattle32Main, KeUIGuildBattle32Bracket) {
  KEST_FIELDS(m_goRankList, m_goButtons, m_goBtnReward, m_txTournamentTime, m_txEntryTime, scvRank, scvRankEffect,
              m_MyRankItem, m_txRankDesc, m_tgFirst, m_tgLeague, m_goCurrent);
  KEST_HANDLERS(OnBtnTournament, OnBtnLeague, OnBtnResult, OnBtnPrevGuildBattle, OnBtnPartySetting, OnBtnMemberSetting,
                OnBtnRewardPreview, OnBtnMyRankReward, ReloadInfo);
}

void KeUIGuildBattle32Main::OnSetupView() {
  // Quietly: the tab's own handler would ask for the state a second time.
  m_tgFirst->SetIsOnSilently(true);
  m_tgLeague->SetIsOnSilently(false);
  m_goButtons->SetActive(true);
  ClearSlotData();
  // Stays hidden until the first reply has told which round is running.
  m_goCurrent->SetActive(false);
  m_goMatchList->SetActive(true);
  m_goRankList->SetActive(false);
  const auto group = PrepareSubscription(this);
  // The first value is skipped, because the request at the end of this method already covers the
  // opening; later values start the countdown anew.
  KeDataManager::Instance()
      .GuildWar->NextRoundTime.AsObservable()
      .Skip(1)
      .Subscribe(this, [this] { Refresh(); })
      .AddTo(*group);
  eSelectedGroup = EGuildBattleRoundGroup::GroupA;
  GuildWarInfoAsync();
}

void KeUIGuildBattle32Main::ReloadInfo() { GuildWarInfoAsync(); }

Task<> KeUIGuildBattle32Main::GuildWarInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildWarInfoReq{});
  if (result != KTResult::KTR_SUCCESS) {
    KeUIUtils::DrawLineMsg(GetString(kTextInfoFailed));
    co_return;
  }
  KeDataManager& data = KeDataManager::Instance();
  // The shared data is written before the context check, so a reply that arrives after the window
  // has closed still counts for the rest of the game.
  data.GuildWar->Update(res);
  data.m_GuildWarInfos = res->match_list;
  data.GuildNextRoundType = res->next_round_type;
  data.GuildNextRoundReadyAt = res->next_round_time;
  if (!context.IsValid()) co_return;

  m_goCurrent->SetActive(true);
  m_goRankList->SetActive(false);
  m_goMatchList->SetActive(true);
  m_eCurRound = res->round_type;
  SetCurrentRound(res->round_type);
  // Round4 and RoundFinal open on the semi-final view, the earlier rounds on the view of one
  // group. It has to be settled before InitGuildBattle32 draws.
  isSemiFinalView = res->round_type == GuildWarRoundType::Round4 || res->round_type == GuildWarRoundType::RoundFinal;
  isRewardAble = res->reward;
  UpdateRewardButton();
  // Matches of the last reply must not linger when this one brings none to show.
  m_RoundInfos.clear();
  // While the round is not complete, the drawing text takes the place of the countdown and the
  // match list of the reply is not used.
  if (res->round_complete) {
    SetRoundInfos(res->match_list);
  } else {
    m_txTournamentTime->SetText(GetString(kTextDrawing));
  }
  // The group is chosen from the matches of the player's guild, so this comes after SetRoundInfos
  // and before the drawing.
  SetView32Group();
  InitGuildBattle32();
}

void KeUIGuildBattle32Main::SetCurrentRound(GuildWarRoundType type) {
  m_txCurrentRound->SetText(GetStringOrEmpty(RoundText(type)));
  m_goReadyState->SetActive(IsBeforeBracket(type));
}

void KeUIGuildBattle32Main::Refresh() {
  const auto group = PrepareSubscription(this, "refresh");
  if (!group) return;
  const DateTime next = KeDataManager::Instance().GuildWar->NextRoundTime.Value();
  // A round due at this very moment still counts as ahead and gets a countdown, which then ends in
  // a request. Only a time already past takes the path below.
  if (next >= KeTime::NowOnServerTimeZone()) {
    // With a deadline ahead again, the earlier waiting is over, and the check starts afresh for
    // when this deadline passes.
    m_roundDue.Reset();
    KeObservable::CountdownTimer(next)
        .Subscribe(
            this,
            [this](std::int64_t seconds) {
              const auto remaining = TimeSpan::FromSeconds(static_cast<double>(seconds));
              m_txTournamentTime->SetText(CheckTime(KeUIUtils::ConvertRemainDateTime(remaining), true));
            },
            Guarded([this] { GuildWarInfoAsync(); }))
        .AddTo(*group);
    return;
  }
  // The server has not moved on yet: ask again, but not at every look.
  if (m_roundDue.ShouldAsk()) GuildWarInfoAsync();
}

// Puts the label in front of the remaining time. In the tournament the label follows the next
// round: with turn 5 stored, None names turn 5, while RoundReady names turn 6, since that round
// opens the turn after the stored one. An unknown type gives an empty string and drops the time as
// well.
std::string KeUIGuildBattle32Main::CheckTime(const std::string& remainTime, bool isTournament) const {
  if (!isTournament) return GetString(kTextEntryEndsIn) + remainTime;
  const auto& war = *KeDataManager::Instance().GuildWar;
  const std::int64_t turn = war.TurnIdx.Value();
  const GuildWarRoundType next = war.NextRoundType.Value();
  switch (next) {
    case GuildWarRoundType::None: return GetString(kTextTurnStartsIn, turn) + remainTime;
    case GuildWarRoundType::RoundReady: return GetString(kTextTurnStartsIn, turn + 1) + remainTime;
    case GuildWarRoundType::Round32:
    case GuildWarRoundType::Round16:
    case GuildWarRoundType::Round8:
    case GuildWarRoundType::Round4: return GetString(kTextRoundStartsIn, turn, GetString(RoundText(next))) + remainTime;
    case GuildWarRoundType::RoundFinal:
      return GetString(kTextFinalStartsIn, turn, GetString(RoundText(next))) + remainTime;
    default: return "";
  }
}

void KeUIGuildBattle32Main::SetMyBattleInfo() {
  if (IsBeforeBracket(m_eCurRound)) return m_txMyRound->SetText(GetString(kTextRoundOver));
  // Without a match of her guild the round falls back to None, which gives the text for no round.
  // A last match in Round8 gives the text with the number 8.
  const auto* last = LastMyMatch();
  const GuildWarRoundType round = last ? last->RoundType : GuildWarRoundType::None;
  switch (round) {
    case GuildWarRoundType::None: return m_txMyRound->SetText(GetString(kTextNoRound));
    case GuildWarRoundType::RoundReady: return m_txMyRound->SetText(GetString(kTextRoundOver));
    case GuildWarRoundType::Round32:
    case GuildWarRoundType::Round16:
    case GuildWarRoundType::Round8:
    case GuildWarRoundType::Round4: return m_txMyRound->SetText(GetString(kTextReachedRound, GuildsIn(round)));
    case GuildWarRoundType::RoundFinal: return m_txMyRound->SetText(GetString(kTextReachedFinal));
    default: return m_txMyRound->SetText("");
  }
}

void KeUIGuildBattle32Main::UpdateRewardButton() { m_goBtnReward->SetActive(isRewardAble); }

void KeUIGuildBattle32Main::OnBtnTournament() {
  // A tab that is being switched off does nothing here, so a change of tabs loads just the view
  // that was turned on.
  if (!m_tgFirst->IsOn()) return;
  ShowTournament();
}

// The ranking is not hidden here: GuildWarInfoAsync swaps the two views once its reply has come,
// and a failed request leaves them as they are.
void KeUIGuildBattle32Main::ShowTournament() {
  m_goButtons->SetActive(true);
  UpdateRewardButton();
  GuildWarInfoAsync();
}

void KeUIGuildBattle32Main::OnBtnLeague() {
  if (!m_tgLeague->IsOn()) return;
  m_goRankList->SetActive(true);
  m_goMatchList->SetActive(false);
  ShowRankingBattle();
}

void KeUIGuildBattle32Main::ShowRankingBattle() {
  m_goButtons->SetActive(false);
  // Rows of the last ranking are taken out at once, so that they don't stand there as current
  // while the request runs.
  scvRank->ClearCells();
  GuildWarRankingAsync();
}

Task<> KeUIGuildBattle32Main::GuildWarRankingAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildRankingWeeklyInfoReq{.guild_ranking_type = GuildRankingWeeklyType::GuildPoint});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // Rank 0 means that the guild has no place. Her own row and the description exclude each other:
  // one of them is always shown, never both.
  const bool ranked = res->my_guild_rank != 0;
  m_MyRankItem->GetNode()->SetActive(ranked);
  m_txRankDesc->GetNode()->SetActive(!ranked);
  if (ranked) m_MyRankItem->SetMyGuildRank(res->my_guild_rank, res->my_guild_score);
  InitGuildRank(res->ranking_list, res->turn_end_at);
}

void KeUIGuildBattle32Main::InitGuildRank(List<Ref<GuildRankingWeeklyProto>> ranks, std::int64_t turnEndAt) {
  m_goRankList->SetActive(true);
  m_goMatchList->SetActive(false);
  const DateTime entryEnd = KeTime::ConvertToLocalTime(static_cast<double>(turnEndAt));
  // A countdown from an earlier reply has to stop first, or two routines would write the same text
  // and each would ask again at its end.
  StopAllRoutines();
  StartRoutine(CoUpdateEntryTime(entryEnd));
  // The list is stored before SetItems, because the row callback reads m_GuildRanks by index.
  // Count and indexes agree only as long as both come from this filtered list.
  m_GuildRanks = WithoutNulls(ranks);
  if (m_GuildRanks.empty()) return scvRank->ClearCells();
  scvRank->SetItems(m_GuildRanks.Count(), [this](int index, Handle<Node> cell) {
    if (const auto row = cell->Get<KeUISGuildBattle32RankCell>()) row->SetGuildWarRank(m_GuildRanks[index]);
  });
  scvRankEffect->Play();
}

// Writes the remaining time about once a second, then asks for the ranking again. With 3 seconds
// left it writes roughly three times before the loop ends. If the reply still carries a past end,
// the next routine skips the loop and with it the reset, so m_entryDue holds back the repeated
// requests. An end that lies ahead resets it on the first pass.
Routine KeUIGuildBattle32Main::CoUpdateEntryTime(DateTime entryEnd) {
  while (true) {
    const TimeSpan remaining = entryEnd - KeTime::NowOnServerTimeZone();
    if (remaining.TotalSeconds() <= 0) break;
    m_entryDue.Reset();
    m_txEntryTime->SetText(CheckTime(KeUIUtils::ConvertRemainDateTime(remaining), false));
    co_await Delay(1);
  }
  // An end that the server has not moved yet is asked about again only now and then.
  if (m_entryDue.ShouldAsk()) GuildWarRankingAsync();
}

void KeUIGuildBattle32Main::OnBtnMyRankReward() {
  // The flag comes from the server's reply and is cleared after a successful collection, so a
  // second press then sends nothing.
  if (isRewardAble) GuildWarRewardCollectAsync();
}

Task<> KeUIGuildBattle32Main::GuildWarRewardCollectAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildWarRewardCollectReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  isRewardAble = false;
  // The changes are applied whether or not the window is still open, because they belong to the
  // player's data; the button alone depends on the context.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (context.IsValid()) UpdateRewardButton();
  // The placement grows the guild too, which the change list does not hold: the popup waits for it, so as to show
  // the guild's experience beside the rest, where a line beneath it would pass unseen.
  const KeGuildReload::Growth growth = co_await KeGuildReload::FollowGrowthAsync();
  const auto popup = KeUIGetReward::ShowGains(changes, context);
  if (popup) popup->AddGuildGain(RwdTypeOverride::Guild_Exp, growth.exp);
  // The popup may be null. The growth is told in either case, with the flag saying whether the
  // popup already shows the experience.
  KeGuildReload::TellGrowth(growth, /*isExpShown=*/popup != nullptr);
}

void KeUIGuildBattle32Main::OnBtnPrevGuildBattle() { PreviousGuildWarResultAsync(); }

Task<> KeUIGuildBattle32Main::PreviousGuildWarResultAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildWarPreviousInfoReq{});
  if (result != KTResult::KTR_SUCCESS) {
    KeUIUtils::DrawLineMsg(GetString(kTextPreviousFailed));
    co_return;
  }
  KeDataManager& data = KeDataManager::Instance();
  if (data.m_GuildWarInfos.empty()) {
    KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNoPrevious), EMessageBox::Ok);
    co_return;
  }
  const auto window = KeUIManager::Instance().OpenBody<KeUIGuildBattle32PrevResult>(KeUIGuildBattle32PrevResult::kPath);
  if (window) window->Init(res->match_list);
}

void KeUIGuildBattle32Main::OnBtnResult() {
  const auto record = KeUIManager::Instance().OpenBody<KeUIGuildBattle32Record>(KeUIGuildBattle32Record::kPath);
  // The record gets the matches already held by the bracket, so no further request is made here.
  if (record) record->Init(0, Matches());
}

void KeUIGuildBattle32Main::OnBtnPartySetting() {
  KeUIManager::Instance().OpenBody<KeUIGuildBattle32PartySetting>(kPartySettingPath, this);
}

void KeUIGuildBattle32Main::OnBtnMemberSetting() {
  KeUIManager::Instance().OpenBody<KeUIGuildBattle32MemberSetting>(KeUIGuildBattle32MemberSetting::kPath, this);
}

void KeUIGuildBattle32Main::OnBtnRewardPreview() {
  KeUIManager::Instance().OpenBody<KeUIGuildBattle32RankRwd>(KeUIGuildBattle32RankRwd::kPath, this);
}

}  // namespace kest
