/*
 * Fills one exploration cell and carries its button presses through to the server. A cell starts
 * from one of two Init calls: a table row gives an entry that staff may open, while exploration
 * data gives a running or ended one whose look follows its status. Both draw the background and
 * texts first, then decide which nodes show. A running cell keeps a countdown that leads back to
 * the status step when its time is up. Opening is checked against local data before the request
 * goes out, and redrawWindow lets the surrounding window draw itself afresh.
 */
#include "guild/explore/explore_info.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/explore/explore_main.h"
#include "guild/explore/explore_play.h"
#include "guild/explore/explore_rank.h"
#include "guild/explore/explore_reward_icon.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/explore.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kFinishStaffText = 2002382;
constexpr int kFinishMemberText = 2001685;
constexpr int kAlreadyRunningText = 2001527;
constexpr int kPointShortText = 2001528;
constexpr int kOpenAskText = 2002033;
constexpr int kExploreRemainText = 2001534;
constexpr int kWaitText = 2002389;
constexpr int kStaffOnlyText = 2002388;

void SetTextIfAny(const Handle<Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

KEST_REGISTER(KeUISExploreInfo, KeAssetUI) {
  KEST_FIELDS(m_imgBG, m_txName, m_txScore, m_txGuildPoint, m_txExpire, m_txFinish, m_trReward, m_goJoin, m_goSuccess,
              m_goFail, m_goFinish, m_btnOpen, m_btnView, m_btnResult, m_btnWaiting, m_btnFinish);
  KEST_HANDLERS(OnBtnOpen, OnBtnView, OnBtnResult, OnBtnWaiting, OnBtnFinish);
}

void KeUISExploreInfo::Init(Ref<KeTableExploreData> row, bool lock, std::function<void()> redraw) {
  redrawWindow = std::move(redraw);
  tableExplore = std::move(row);
  data = nullptr;
  isLock = lock;
  // This path ends in OpenStatus, which leaves the timer alone. A countdown kept from an earlier
  // Init would go on writing the remaining time and later redraw the cell by status, so it is
  // dropped here.
  remainingTimer.Dispose();
  InitBG();
  SetInfo();
  OpenStatus();
}

void KeUISExploreInfo::Init(Ref<KeExploreData> exploreData, std::function<void()> redraw) {
  redrawWindow = std::move(redraw);
  data = std::move(exploreData);
  isLock = false;
  // Null data gives no row, and InitBG and SetInfo then return without drawing.
  tableExplore = data ? Tables().Explore()[data->Id] : nullptr;
  InitBG();
  SetInfo();
  UpdateStatus();
}

void KeUISExploreInfo::OnUnload() { remainingTimer.Dispose(); }

void KeUISExploreInfo::InitBG() {
  if (tableExplore && m_imgBG) KeUIUtils::SetImage(tableExplore->Image, m_imgBG);
}

void KeUISExploreInfo::SetInfo() {
  if (!tableExplore) return;
  SetTextIfAny(m_txName, GetString(tableExplore->Name));
  SetTextIfAny(m_txScore, ToNumberString(tableExplore->Score));
  SetTextIfAny(m_txGuildPoint, ToNumberString(tableExplore->CostGuildPoint));
  // The finish text differs by role because OnBtnFinish lets only staff end an exploration.
  SetTextIfAny(m_txFinish, GetString(Data().User->IsGuildStaff() ? kFinishStaffText : kFinishMemberText));
  SetReward();
}

void KeUISExploreInfo::SetReward() {
  if (!m_trReward) return;
  // Icons of an earlier Init are put away first, or the new ones would be added beside them.
  KeAssetManager::Instance().PutAssetChild(m_trReward);
  if (!tableExplore) return;
  // The amounts are shown as the table has them, so the function hands each one back unchanged.
  AddExploreRewardIcons(*tableExplore, m_trReward, [](int amount) { return amount; });
}

void KeUISExploreInfo::HideAll() {
  for (const auto& node :
       {m_goJoin, m_goSuccess, m_goFail, m_goFinish, m_btnOpen, m_btnView, m_btnResult, m_btnWaiting, m_btnFinish}) {
    SetActiveIfAny(node, false);
  }
}

// A locked row shows no button and no state at all. Otherwise staff get the open button and other
// members the waiting one, which merely answers with a message.
void KeUISExploreInfo::OpenStatus() {
  HideAll();
  if (isLock) return;
  const bool staff = Data().User->IsGuildStaff();
  SetActiveIfAny(m_btnOpen, staff);
  SetActiveIfAny(m_btnWaiting, !staff);
}

// Works from a blank cell: everything is hidden, then the nodes of the one current status are
// switched on. Succeed, for example, shows m_goSuccess with the result button, and InProgress
// shows m_goJoin, the view button and the expiry text. A status that matches none of the tests
// leaves the cell without any of them.
void KeUISExploreInfo::UpdateStatus() {
  using enum EExploreStatus;
  status = Data().Explore->GetStatus(data);
  HideAll();
  SetActiveIfAny(m_goFinish, status == Finish);
  SetActiveIfAny(m_btnFinish, status == Finish);
  SetActiveIfAny(m_btnView, status == InProgress);
  SetActiveIfAny(m_goJoin, status == InProgress);
  SetActiveIfAny(m_goSuccess, status == Succeed);
  SetActiveIfAny(m_goFail, status == Failed);
  SetActiveIfAny(m_btnResult, status == Succeed || status == Failed);
  SetActiveIfAny(m_txExpire, status == InProgress);
  // The old countdown goes whatever the new status is, so an ended exploration has none left
  // ticking.
  remainingTimer.Dispose();
  if (status == InProgress) StartRemainingTimer();
}

void KeUISExploreInfo::StartRemainingTimer() {
  const DateTime end = KeTime::ConvertToLocalTime(data->EndAt);
  // With the end already reached there is nothing to count down, so the status is asked for again
  // instead.
  if (end <= KeTime::NowOnServerTimeZone()) {
    UpdateStatus();
    return;
  }
  remainingTimer.Dispose();
  // Each tick formats the time left until the captured end, not the tick's own number. When the
  // countdown completes, UpdateStatus replaces the running look with the one that follows.
  remainingTimer = KeObservable::CountdownTimer(end).Subscribe(
      this,
      [this, end](std::int64_t) {
        SetTextIfAny(m_txExpire, GetString(kExploreRemainText, KeUIUtils::ConvertRemainDateTime(end)));
      },
      Guarded([this] { UpdateStatus(); }));
}

void KeUISExploreInfo::OnBtnOpen() {
  if (!tableExplore) return;
  // A guild runs one exploration at a time, so this is checked before the cost.
  if (Data().Explore->Ing) {
    KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kAlreadyRunningText), EMessageBox::Ok);
    return;
  }
  const int point = Data().Guild->Point.Value();
  // Having exactly the cost is enough: with a cost of 500, 500 points pass and 499 do not.
  if (point < tableExplore->CostGuildPoint) {
    KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kPointShortText), EMessageBox::Ok);
    return;
  }
  // The question names the cost and the points held; the request is sent from the Ok action, so
  // Cancel changes nothing.
  KeUIUtils::DrawMessageBox(
      GetString(kTextNotice),
      GetString(kOpenAskText, ToNumberString(tableExplore->CostGuildPoint), ToNumberString(point)),
      EMessageBox::Ok_Cancel, Guarded([this] { ExploreOpenAsync(); }));
}

void KeUISExploreInfo::OnBtnView() { OpenExplorePlay(true); }

void KeUISExploreInfo::OnBtnResult() { ExploreRecordAsync(); }

void KeUISExploreInfo::OnBtnWaiting() { KeUIUtils::DrawLineMsg(GetString(kWaitText)); }

void KeUISExploreInfo::OnBtnFinish() {
  if (!Data().User->IsGuildStaff()) {
    KeUIUtils::DrawLineMsg(GetString(kStaffOnlyText));
    return;
  }
  ExploreCloseAsync();
}

Task<> KeUISExploreInfo::ExploreOpenAsync() {
  // The row is held in a local across the wait, because the cell may have been given another one
  // by the time the answer comes.
  const auto row = tableExplore;
  if (!row) co_return;
  const Handle<KeUIExploreMain> lobby = GetNode()->GetInParents<KeUIExploreMain>(KeUIExploreMain::PartKey());
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(lobby, ExploreOpenReq{row->Id}, /*skipFallbackErrorPopup=*/true);
  // The shared error popup is switched off for this request, so the error has to be reported here.
  if (result != KTResult::KTR_SUCCESS) {
    KeServerErrorCode::ErrorCode(result);
    co_return;
  }
  // The guild's point and its exploration follow the server even when the lobby has closed meanwhile.
  Data().Explore->Update(res->explore_change_list);
  KeUserDataChangeset::New(res->guild_change_list)->Apply();
  if (!context.IsValid()) co_return;
  // Refresh clears the lobby's list, this cell included, which is why the id below is read from
  // the local row and not from tableExplore.
  lobby->Refresh();
  OpenPlay(row->Id, /*bProceeding=*/false);
}

Task<> KeUISExploreInfo::ExploreCloseAsync() {
  if (!data) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()), ExploreCloseReq{data->Idx}, /*skipFallbackErrorPopup=*/true);
  // An exploration that somebody else has already closed is as good as closed by this request, so
  // that answer goes on to the redraw and shows no error.
  if (result != KTResult::KTR_SUCCESS && result != KTResult::KTR_EXPLORE_ALREADY_CLOSE) {
    KeServerErrorCode::ErrorCode(result);
    co_return;
  }
  if (context.IsValid() && redrawWindow) redrawWindow();
}

Task<> KeUISExploreInfo::ExploreRecordAsync() {
  if (!data) co_return;
  // Taken before the wait, since data may point to another exploration when the records arrive.
  const int exploreId = data->Id;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(KeUIWindowRef::Around(*GetNode()), ExploreRecordReq{data->Idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto rank = KeUIManager::Instance().OpenPopup<KeUIExploreRank>(KeDefine::UI_EXPLORE_RANK);
  if (rank) rank->SetRank(exploreId, res->member_record_list);
}

void KeUISExploreInfo::OpenExplorePlay(bool bProceeding) {
  if (tableExplore) OpenPlay(tableExplore->Id, bProceeding);
}

// Coming back from the play, the lobby asks for the explorations again.
void KeUISExploreInfo::OpenPlay(int exploreId, bool bProceeding) {
  const auto play = KeUIManager::Instance().OpenBody<KeUIExplorePlay>(KeDefine::UI_EXPLORE_PLAY);
  if (!play) return;
  // With bProceeding true the play window fetches the members, counts and score from the server;
  // with false, for an exploration opened just now, it starts from empty ones.
  play->Init(exploreId, bProceeding);
  play->SetCloseAction(redrawWindow);
}

}  // namespace kest
