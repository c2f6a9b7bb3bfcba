/*
 * Runs the guild tab as one main panel and three lists, of which the button handlers show one at a
 * time before RefreshUI requests its content. Replies are filtered of null rows, kept in member
 * lists and drawn through scroll views whose cells read those lists by index. The headline follows
 * the shared guild data by subscription, so a reply that writes there also updates the labels and
 * buttons. Results saying that the membership or the guild is gone clear the local guild and lead
 * home. The sorting popup at the end hands its choice back through a callback.
 */
#include "guild/member/guild_member.h"

#include <algorithm>

#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/slider.h"
#include "guild/donate/guild_history.h"
#include "guild/hall/guild_main.h"
#include "guild/join/guild_join_item.h"
#include "guild/member/guild_member_item.h"
#include "guild/member/guild_setting.h"
#include "guild/shop/guild_shop.h"
#include "home/chat/chat_manager.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Takes two values, here the experience reached and the experience that the level needs.
constexpr int kPairText = 2000132;
constexpr int kMemberCountText = 2000601;
constexpr int kApplicantCountText = 2000604;
constexpr int kNoLongerMemberText = 2001439;
constexpr int kTakeOverAskText = 2003667;
constexpr int kTakeOverGoneText = 2003668;
constexpr int kTookOverText = 2000694;
constexpr int kLeaderStaysText = 2001850;
constexpr int kLeaveAskText = 2000668;
constexpr int kLeftText = 2000696;
constexpr int kDisbandAskText = 2001851;
constexpr int kDisbandedText = 2001853;
constexpr int kUnderDevelopmentText = 1912;
// Holds the full text of the notice last opened, not a flag, so an edited notice counts as new
// again.
constexpr char kNoticePref[] = "GuildNotice";
constexpr char kSortingOption[] = "Guild/GuildMember_SortingOption";

// Does nothing when no state manager exists yet.
void GoHome() {
  if (const auto states = KeGameStateManager::Existing()) states->ChangeState(EGameState::Home);
}

double MinutesSince(std::int64_t unixSeconds) {
  return (KeTime::NowOnServerTimeZone() - KeTime::ConvertToLocalTime(double(unixSeconds))).TotalMinutes();
}

// Keys for an ascending sort. Grade keeps its enum order; the others are negated so that the
// largest comes first: contributions 300 and 120 give -300 and -120, which puts 300 on top. An
// order without its own case falls back to battle points.
std::int64_t SortKey(const GuildMemberProto& member, EGuildMemberOrderBy order) {
  switch (order) {
    case EGuildMemberOrderBy::Grade: return static_cast<std::int64_t>(member.member_grade);
    case EGuildMemberOrderBy::Contribute: return -std::int64_t{member.contribute};
    case EGuildMemberOrderBy::Time: return -member.time;
    default: return -member.battle_point;
  }
}

}  // namespace

KEST_REGISTER(KeUISGuildMember, KeAssetUI) {
  KEST_FIELDS(m_goMain, m_goExploreNewMark, m_txGuildName, m_txGuildLv, m_txGuildPoint, m_txGuildDia, m_txGuildId,
              m_slGuildExp, m_txGuildExp, m_goMemberList, m_goMemberApplyList, m_ScvMember, scvMemberEffect,
              m_txMemberCnt, m_ScvApply, scvApplyEffect, m_txApplyCnt, m_txOrder, btnGuildAuthority, btnGuildApply,
              btnGuildOut, btnGuildDisband, m_goRankList, scvRank, scvRankEffect, m_MyRankItem);
  KEST_OPTIONAL_FIELDS(m_goApplyEmpty, m_goNoticeNewMark, m_goHistoryNewMark);
  KEST_HANDLERS(OnBtnMain, OnBtnMemberList, OnBtnRankList, OnBtnOrderBy, OnBtnApplyList, OnClickChangeAuthority,
                OnBtnLeave, OnBtnDisband, OnBtnClose, OnBtnSetting, OnBtnMail, OnBtnNotice, OnBtnUnderDevelopment);
}

// The tab is not a window itself, so requests and popups are tied to the hall that contains it.
Handle<KeUIWindow> KeUISGuildMember::Window() const {
  return GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey());
}

// Starts on the main panel with all lists hidden and requests nothing; member data is loaded when
// a list is opened.
void KeUISGuildMember::Init() {
  ShowMainView(true);
  SetActiveIfAny(m_goExploreNewMark, false);
  ShowOnly(nullptr);
  SetActiveIfAny(m_goHistoryNewMark, false);
  BindHeadline();
  if (const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey())) hall->ShowMemberSDView();
  SetActiveIfAny(m_goNoticeNewMark, IsExistNewGuildNotice());
}

void KeUISGuildMember::BindHeadline() {
  // Init may run again, and without this each label would be written by two subscriptions.
  bindings.Clear();
  const KeGuildData& guild = *KeDataManager::Instance().Guild;
  bindings.Add(guild.Name.Subscribe(
      this, [this](const std::string& name) { m_txGuildName->SetText(KeUIUtils::PlayerText(name)); }));
  // A new level changes the experience needed as well, so the bar is worked out again even when
  // Exp stays the same.
  bindings.Add(guild.Lv.Subscribe(this, [this](int lv) {
    m_txGuildLv->SetText(std::to_string(lv));
    UpdateExp();
  }));
  bindings.Add(guild.Exp.Subscribe(this, [this](int) { UpdateExp(); }));
  bindings.Add(guild.Point.Subscribe(this, [this](int point) { m_txGuildPoint->SetText(ToNumberString(point)); }));
  bindings.Add(guild.Crystal.Subscribe(this, [this](int crystal) { m_txGuildDia->SetText(ToNumberString(crystal)); }));
  bindings.Add(guild.Idx.Subscribe(this, [this](std::int64_t idx) { m_txGuildId->SetText(std::to_string(idx)); }));
  // Serves both counts and ignores the value it is given, because the label needs the pair and
  // reads them fresh. The buttons follow too, since disbanding depends on the member count.
  const auto counts = [this](auto) {
    const KeGuildData& data = *KeDataManager::Instance().Guild;
    m_txMemberCnt->SetText(GetString(kMemberCountText, data.MemberCount.Value(), data.MaxMemberCount.Value()));
    UpdateButtons();
  };
  bindings.Add(guild.MemberCount.Subscribe(this, counts));
  bindings.Add(guild.MaxMemberCount.Subscribe(this, counts));
  bindings.Add(guild.LeaderIdx.Subscribe(this, [this](std::int64_t) { UpdateButtons(); }));
  // The enum values of the order double as text ids.
  bindings.Add(guild.OrderBy.Subscribe(
      this, [this](EGuildMemberOrderBy order) { m_txOrder->SetText(GetString(static_cast<int>(order))); }));
}

void KeUISGuildMember::UpdateExp() {
  const KeGuildData& guild = *KeDataManager::Instance().Guild;
  const auto level = KeTableManager::Instance().GuildLv()[guild.Lv.Value()];
  // A level without a table row leaves the bar and its text as they were.
  if (!level) return;
  const double need = static_cast<double>(level->Exp);
  // Guards the division for a level that needs nothing. With 500 reached of 2000 needed the bar
  // stands at 0.25; with 0 needed it stays empty.
  m_slGuildExp->SetValue(need > 0 ? static_cast<float>(guild.Exp.Value() / need) : 0.f);
  m_txGuildExp->SetText(GetString(kPairText, ToNumberString(guild.Exp.Value()), ToNumberString(level->Exp)));
}

// Disbanding and leaving exclude each other: a leader who is the last member sees disband,
// everyone else sees leave. A leader with four others still sees leave, and OnBtnLeave then
// explains why she must stay.
void KeUISGuildMember::UpdateButtons() {
  const KeDataManager& data = KeDataManager::Instance();
  const bool isLeader = data.Guild->LeaderIdx.Value() == data.User->UserIdx;
  const bool alone = data.Guild->MemberCount.Value() <= 1;
  btnGuildDisband->SetActive(isLeader && alone);
  btnGuildOut->SetActive(!(isLeader && alone));
  btnGuildApply->SetActive(isLeader);
  // Taking over is hidden here and comes back only through CheckLeaderLoginTime, which runs while
  // member rows are filled.
  btnGuildAuthority->SetActive(false);
}

// The hall is told at the same time, so its covered state is always the opposite of the main
// panel's visibility.
void KeUISGuildMember::ShowMainView(bool show) {
  m_goMain->SetActive(show);
  if (const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey())) hall->SetCovered(!show);
}

// Null matches none of the lists and so hides all three. The main panel is not touched; callers
// pair this with ShowMainView.
void KeUISGuildMember::ShowOnly(Handle<Node> list) {
  for (const auto& view : {m_goMemberList, m_goMemberApplyList, m_goRankList}) view->SetActive(view == list);
}

void KeUISGuildMember::OnBtnMain() {
  ShowMainView(true);
  SetActiveIfAny(m_goExploreNewMark, false);
  ShowOnly(nullptr);
  RefreshUI();
}

// The panel must be visible before RefreshUI, which decides what to load from the list that is
// active.
void KeUISGuildMember::OnBtnMemberList() {
  ShowMainView(false);
  ShowOnly(m_goMemberList);
  RefreshUI();
}

void KeUISGuildMember::OnBtnRankList() {
  ShowMainView(false);
  ShowOnly(m_goRankList);
  RefreshUI();
}

// Leaves the main panel and all lists hidden, the state that ShowMainIfNone looks for on the way
// back.
void KeUISGuildMember::OnBtnGuildShop() {
  ShowMainView(false);
  ShowOnly(nullptr);
  RefreshUI();
  const auto shop = KeUIManager::Instance().OpenBody<KeUIGuildShop>(KeDefine::UI_GUILD_SHOP, Window());
  static_cast<void>(shop);
}

void KeUISGuildMember::ShowMainIfNone() {
  const bool anyShown =
      m_goMain->IsActive() || m_goMemberList->IsActive() || m_goMemberApplyList->IsActive() || m_goRankList->IsActive();
  if (!anyShown) OnBtnMain();
}

// Old rows are cleared before the request, so they do not stand there while the reply is awaited.
// With only the main panel showing, nothing is loaded.
void KeUISGuildMember::RefreshUI() {
  if (m_goMemberList->IsActive()) {
    m_ScvMember->ClearCells();
    GuildMemberListAsync();
  } else if (m_goMemberApplyList->IsActive()) {
    m_ScvApply->ClearCells();
    GuildApplyMemberListAsync();
  } else if (m_goRankList->IsActive()) {
    scvRank->ClearCells();
    RankingTopGuildAsync();
  }
}

int KeUISGuildMember::GetGuildMemberCnt(GuildGradeType grade) const {
  // Before the first successful load the answer is 0 for any grade, which means unknown rather
  // than none.
  if (!hasMembers) return 0;
  return static_cast<int>(
      std::ranges::count_if(guildMembers, [grade](const auto& member) { return member->member_grade == grade; }));
}

void KeUISGuildMember::UpdateExploreNewMark() { SetActiveIfAny(m_goExploreNewMark, false); }

// Static and limited to shared state, so the coroutines may call it before checking that their
// window is still valid. A messageText of 0 leaves without a message.
void KeUISGuildMember::LeaveGuildTab(int messageText) {
  if (messageText != 0) KeUIUtils::DrawLineMsg(GetString(messageText));
  // The local guild is cleared before the state changes, so the home screen starts without it.
  KeDataManager::Instance().SetGuildOut();
  GoHome();
}

Task<> KeUISGuildMember::GuildMemberListAsync() {
  const KeDataManager& data = KeDataManager::Instance();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(Window(), GuildMemberListReq{.guild_idx = data.Guild->Idx.Value()});
  // This player is no longer a member, which is told to her; a guild that no longer exists is left
  // silently.
  if (result == KTResult::KTR_GUILD_MEMBER_DATA_EMPTY) co_return LeaveGuildTab(kNoLongerMemberText);
  if (result == KTResult::KTR_GUILD_DATA_EMPTY) co_return LeaveGuildTab(0);
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto members = res->guild_list.Where([](const auto& member) { return member != nullptr; });
  // The count belongs to the shared guild data and is stored even if the window closed during the
  // request. Everything after the validity check touches this tab.
  data.Guild->MemberCount.Set(members.Count());
  if (!context.IsValid()) co_return;
  guildMembers = members;
  hasMembers = true;
  // If she went back to the main panel meanwhile, the reply is kept but not drawn.
  if (!m_goMain->IsActive()) RefreshSlots(data.Guild->OrderBy.Value(), 1);
}

// Sorts the loaded members in place without a new request. A direction of 1 keeps the order of
// SortKey and -1 would reverse it; members with equal keys may change places between sorts.
void KeUISGuildMember::RefreshSlots(EGuildMemberOrderBy order, int direction) {
  if (!hasMembers) return;
  std::ranges::sort(guildMembers, {},
                    [order, direction](const auto& member) { return SortKey(*member, order) * direction; });
  SetMemberScView();
}

void KeUISGuildMember::SetMemberScView() {
  // An empty list clears the cells and returns before the effect plays.
  if (guildMembers.empty()) return m_ScvMember->ClearCells();
  m_ScvMember->SetItems(guildMembers.Count(), [this](int index, Handle<Node> cell) {
    const auto row = cell->Get<KeUISGuildMemberItem>();
    if (!row) return;
    // Checked with each row, because UpdateButtons hides the take-over button when the member
    // count is reported, before the rows are drawn.
    CheckLeaderLoginTime();
    row->SetGuildMemberItem(KeDataManager::Instance().Guild->Idx.Value(), guildMembers[index]);
    row->m_PrevWindow = Window();
  });
  if (scvMemberEffect) scvMemberEffect->Play();
}

void KeUISGuildMember::OnBtnOrderBy() {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGuildMemberSortingOption>(kSortingOption);
  if (!popup) return;
  // The choice goes into the shared guild data, so the next load sorts the same way, and the rows
  // already here are sorted at once.
  popup->Init(KeDataManager::Instance().Guild->OrderBy.Value(), Guarded([this](EGuildMemberOrderBy order) {
                KeDataManager::Instance().Guild->OrderBy.Set(order);
                RefreshSlots(order, 1);
              }));
}

void KeUISGuildMember::OnBtnApplyList() { GuildApplyMemberListAsync(); }

// Serves both the button and RefreshUI, and shows the applicant panel only after a successful
// reply. Until then, or after a failure, the present panel stays.
Task<> KeUISGuildMember::GuildApplyMemberListAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      Window(), GuildApplyMemberListReq{.guild_idx = KeDataManager::Instance().Guild->Idx.Value()});
  if (result == KTResult::KTR_GUILD_MEMBER_DATA_EMPTY) co_return LeaveGuildTab(kNoLongerMemberText);
  if (result == KTResult::KTR_GUILD_DATA_EMPTY) co_return LeaveGuildTab(0);
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  guildApplicants = res->guild_member_list.Where([](const auto& member) { return member != nullptr; });
  ShowMainView(false);
  ShowOnly(m_goMemberApplyList);
  SetApplyScView();
}

void KeUISGuildMember::SetApplyScView() {
  // Written before the empty check, so the count also reads 0 when there are no applicants.
  m_txApplyCnt->SetText(GetString(kApplicantCountText, guildApplicants.Count(),
                                  KeTableManager::Instance().GameConstant()->GuildGetApplyMaxMember));
  SetActiveIfAny(m_goApplyEmpty, guildApplicants.empty());
  if (guildApplicants.empty()) return m_ScvApply->ClearCells();
  m_ScvApply->SetItems(guildApplicants.Count(), [this](int index, Handle<Node> cell) {
    const auto row = cell->Get<KeUISGuildMemberItem>();
    if (!row) return;
    row->SetGuildMemberItem(KeDataManager::Instance().Guild->Idx.Value(), guildApplicants[index]);
    row->m_PrevWindow = Window();
  });
  if (scvApplyEffect) scvApplyEffect->Play();
}

Task<> KeUISGuildMember::RankingTopGuildAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(Window(), GuildRankingInfoReq{GuildRankingType::GRT_LEVEL});
  // This result refreshes the whole hall instead of drawing a ranking.
  if (result == KTResult::KTR_GUILD_NOT_LEADER && context.IsValid()) co_return Window()->Refresh();
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  guildRanks = res->ranking_list.Where([](const auto& row) { return row != nullptr; });
  SetRankScView(res->my_guild_ranking);
}

// The own rank is set before the empty check, so it shows even when the ranking has no rows.
void KeUISGuildMember::SetRankScView(int myRank) {
  ShowMainView(false);
  ShowOnly(m_goRankList);
  m_MyRankItem->SetMyGuildRank(myRank, 0);
  if (guildRanks.empty()) return scvRank->ClearCells();
  scvRank->SetItems(guildRanks.Count(), [this](int index, Handle<Node> cell) {
    if (const auto row = cell->Get<KeUISGuildRankItem>()) row->SetGuildRank(guildRanks[index], false);
  });
  if (scvRankEffect) scvRankEffect->Play();
}

// True once the leader's time stamp is older than the limit from the constants table. The
// comparison is strict: with a limit of 60 minutes, exactly 60 is not enough and 61 is. Without
// loaded members, or with no leader among them, the answer is false.
bool KeUISGuildMember::CheckAuthority() const {
  if (!hasMembers) return false;
  const auto leader =
      guildMembers.Find([](const auto& member) { return member->member_grade == GuildGradeType::GUILD_GRADE_LEADER; });
  if (!leader) return false;
  return MinutesSince(leader->time) > KeTableManager::Instance().GameConstant()->GuildLeaderChangeMinute;
}

// Starts from hidden, so a player who is not a sub-leader never keeps the button from an earlier
// check.
void KeUISGuildMember::CheckLeaderLoginTime() {
  btnGuildAuthority->SetActive(false);
  if (KeDataManager::Instance().User->GuildGrade.Value() == GuildGradeType::GUILD_GRADE_SUB_LEADER) {
    btnGuildAuthority->SetActive(CheckAuthority());
  }
}

void KeUISGuildMember::OnClickChangeAuthority() {
  // The condition is tested again at the press, since the button shows the result of the last row
  // fill and the member data may have been reloaded since.
  if (!CheckAuthority()) {
    btnGuildAuthority->SetActive(false);
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTakeOverGoneText), EMessageBox::Ok);
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTakeOverAskText), EMessageBox::Ok_Cancel,
                            Guarded([this] { GuildMasterAcquireAsync(); }));
}

Task<> KeUISGuildMember::GuildMasterAcquireAsync() {
  KeDataManager& data = KeDataManager::Instance();
  // The current leader's index goes along as change_user_idx, so it has to be read before the
  // reply updates the guild.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      Window(),
      GuildMasterAcquireReq{.guild_idx = data.Guild->Idx.Value(), .change_user_idx = data.Guild->LeaderIdx.Value()});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Shared data is updated whether or not the window survived; only the redraw below needs it.
  data.UpdateGuild(res->guild_info);
  data.UpdateGuildMember(res->guild_member_info);
  KeUIUtils::DrawLineMsg(GetString(kTookOverText));
  if (context.IsValid()) SetMemberScView();
}

void KeUISGuildMember::OnBtnLeave() {
  const KeDataManager& data = KeDataManager::Instance();
  // The leader is refused here, before any request, even though UpdateButtons shows her the button
  // while others remain.
  if (data.Guild->LeaderIdx.Value() == data.User->UserIdx) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kLeaderStaysText), EMessageBox::Ok);
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kLeaveAskText), EMessageBox::Ok_Cancel,
                            Guarded([this] { GuildMemberLeaveAsync(); }));
}

Task<> KeUISGuildMember::GuildMemberLeaveAsync() {
  KeDataManager& data = KeDataManager::Instance();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(Window(), GuildMemberLeaveReq{.guild_idx = data.Guild->Idx.Value()});
  // Already being out on the server is treated as having left, with the same message as success.
  if (result == KTResult::KTR_GUILD_MEMBER_DATA_EMPTY) co_return LeaveGuildTab(kLeftText);
  if (result == KTResult::KTR_GUILD_DATA_EMPTY) co_return LeaveGuildTab(0);
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The leave time comes from the server as unix seconds and is stored before LeaveGuildTab
  // changes the state.
  data.User->LastGuildLeaveAt.Set(KeTime::ConvertToLocalTime(double(res->guild_leave_date)));
  LeaveGuildTab(kLeftText);
}

void KeUISGuildMember::OnBtnDisband() {
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kDisbandAskText), EMessageBox::Ok_Cancel,
                            Guarded([this] { GuildDeleteAsync(); }));
}

// On any result but success nothing local changes, and the player stays in the tab.
Task<> KeUISGuildMember::GuildDeleteAsync() {
  KeDataManager& data = KeDataManager::Instance();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(Window(), GuildDeleteReq{.guild_idx = data.Guild->Idx.Value()});
  if (result != KTResult::KTR_SUCCESS) co_return;
  data.SetGuildOut();
  data.User->LastGuildLeaveAt.Set(KeTime::ConvertToLocalTime(double(res->guild_leave_date)));
  // The subscription to the guild channel ends before the channel itself is deleted.
  KeChatManager::Instance().UnSubscribeChannel(ChatMessageType::GuildChat);
  KeChatManager::Instance().DeleteChannel(ChatMessageType::GuildChat);
  KeUIUtils::DrawLineMsg(GetString(kDisbandedText));
  GoHome();
}

// Not a pure test: a notice of nothing but spaces erases the stored text. The same words posted
// again later therefore count as new.
bool KeUISGuildMember::IsExistNewGuildNotice() const {
  const std::string& notice = KeDataManager::Instance().Guild->Notice.Value();
  if (Trim(notice).empty()) {
    Preferences::SetString(kNoticePref, "");
    return false;
  }
  return Preferences::GetString(kNoticePref) != notice;
}

void KeUISGuildMember::OnBtnNotice() {
  // The text is stored only when it is new, so a blank notice is not written back here.
  if (IsExistNewGuildNotice()) {
    SetActiveIfAny(m_goNoticeNewMark, false);
    Preferences::SetString(kNoticePref, KeDataManager::Instance().Guild->Notice.Value());
  }
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGuildNotice>(KeDefine::UI_GUILD_NOTICE);
  if (popup) popup->Init(Window()->RefreshAction());
}

void KeUISGuildMember::OnBtnSetting() {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGuildSetting>(KeDefine::UI_GUILD_SETTING, Window());
  static_cast<void>(popup);
}

void KeUISGuildMember::OnBtnMail() {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGuildMsg>(KeDefine::UI_GUILD_MSG);
  if (popup) popup->Init();
}

void KeUISGuildMember::OnBtnUnderDevelopment() {
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kUnderDevelopmentText), EMessageBox::Ok);
}

void KeUISGuildMember::OnBtnClose() {
  // From the applicants this steps back to the member list and loads it again; from any other
  // panel it leaves for home.
  if (!m_goMemberApplyList->IsActive()) return GoHome();
  ShowMainView(false);
  ShowOnly(m_goMemberList);
  RefreshUI();
}

// As the on-screen arrows: the members and the ranking step back to the hall, the rest as the close button.
bool KeUISGuildMember::ProcessSelfBackNavigation() {
  if (m_goMemberList->IsActive() || m_goRankList->IsActive()) {
    OnBtnMain();
  } else {
    OnBtnClose();
  }
  return true;
}

KEST_REGISTER(KeUIGuildMemberSortingOption, KeUIWindow) {
  KEST_FIELDS(goFieldGroup);
  KEST_HANDLERS(OnBtnOrderField, OnBtnClose);
}

// The callback is kept until OnBtnClose; choosing a field only moves the highlight.
void KeUIGuildMemberSortingOption::Init(EGuildMemberOrderBy option, std::function<void(EGuildMemberOrderBy)> apply) {
  orderOption = option;
  applyAction = std::move(apply);
  UpdateOptions();
}

void KeUIGuildMemberSortingOption::OnBtnOrderField(const std::string& fieldName) {
  for (const EGuildMemberOrderBy option : EnumValues<EGuildMemberOrderBy>()) {
    // Upper and lower case do not matter, so "grade" selects Grade. A name that matches no option
    // leaves the choice as it was.
    if (ToLower(EnumName(option)) != ToLower(fieldName)) continue;
    orderOption = option;
    return UpdateOptions();
  }
}

void KeUIGuildMemberSortingOption::UpdateOptions() {
  const std::string selected = EnumName(orderOption);
  for (const auto& child : goFieldGroup->Children()) {
    // Here the case does matter: a child must be named exactly like the enum value, or it is never
    // shown as chosen. Children without the two backgrounds are skipped.
    const bool isSelected = child->Name() == selected;
    if (const auto bg = child->Find("Bg")) bg->SetActive(!isSelected);
    if (const auto chosen = child->Find("Bg_Select")) chosen->SetActive(isSelected);
  }
}

// Closing always applies.
void KeUIGuildMemberSortingOption::OnBtnClose() {
  if (applyAction) applyAction(orderOption);
  Close();
}

}  // namespace kest
