/*
 * Runs the waiting room of a party raid, from the first member list to the opened battle. A
 * refresh request brings the members and tells whether the battle is on; change events and the end
 * of a member's wait ask for it again. Once it is on, the room locks, plays a short effect and
 * requests the start, whose answer is booked before the battle window opens. Three flags steer
 * this: m_bLock bars leaving, m_bStarted keeps the server from being told of a departure, and
 * m_bLeft discards refresh answers that arrive after closing.
 */
#include "content/party_raid/party_raid_matching.h"

#include <algorithm>

#include "battle/modes/party_raid_battle.h"
#include "battle/unseen_battle.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "home/chat/chat_manager.h"
#include "net/api_server.h"
#include "protocol/battle_guild/party_raid.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextLevel = 2000134;
constexpr int kTextTimeOverTitle = 2000094;
constexpr int kTextTimeOver = 2003131;
constexpr char kMvpPath[] = "Icon/Mvp";

}  // namespace

KEST_REGISTER(KeUISIconPartyRaidMatching, KeAssetUI) {
  KEST_FIELDS(m_goPortrait, m_goMatching, m_goMeMark, m_goEmpty, m_imgPortrait, m_txName, m_txLv, m_txBattlePoint);
}

// Needs a member that is not null; SetPartyRaidMember sees to that by dropping nulls first.
void KeUISIconPartyRaidMatching::SetMaching(Ref<PartyRaidWaitMemberProto> memberInfo, bool bMatchingHide) {
  m_goPortrait->SetActive(true);
  m_goMatching->SetActive(!bMatchingHide);
  m_goEmpty->SetActive(false);
  m_goMeMark->SetActive(memberInfo->user_idx == Data().User->UserIdx);
  m_txName->SetText(KeUIUtils::PlayerText(memberInfo->user_name));
  m_txLv->SetText(GetString(kTextLevel, ToNumberString(memberInfo->lv)));
  m_txBattlePoint->SetText(ToNumberString(memberInfo->battle_point));
  KeUIUtils::SetPortrait(memberInfo->portrait_id, m_imgPortrait);
  ShowMvp(false);
}

void KeUISIconPartyRaidMatching::ShowMvp(bool isShow) { SetActiveIfAny(GetNode()->Find(kMvpPath), isShow); }

KEST_REGISTER(KeUIPartyRaidMatching, KeUIWindow) {
  KEST_FIELDS(m_trBg, m_imgBoss, m_ListIconMatching, m_Slider, m_goMatching, m_btnCancel);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIPartyRaidMatching::OnStart() {
  KeUIManager::Instance().HideFooterTabsWhileOpen(this);
  Data().Events->PartyRaidRoomsChanged.Subscribe(this, [this] {
    // The subscription is made once at the start, so the event can also arrive while the room is
    // closed.
    if (IsOpened()) UpdatePartyRaidStatus();
  });
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIPartyRaidMatching::Init(Ref<KeTablePartyRaidData> tablePartyRaid, DateTime limitTime, Opener from) {
  opener = std::move(from);
  m_dLimiteDateTime = limitTime;
  m_TablePartyRaid = std::move(tablePartyRaid);
  // Clears what an earlier visit left behind. A leftover lock would block the close button, and a
  // leftover m_bLeft would throw away the refresh answers.
  m_bStarted = false;
  m_bLock = false;
  m_bLeft = false;
  m_btnCancel->SetInteractable(true);
  KeUIUtils::SetImage(m_TablePartyRaid->SLotBg, m_trBg->Get<Image>());
}

void KeUIPartyRaidMatching::OnSetupView() {
  m_goMatching->SetActive(false);
  // Slots stay hidden until the first answer says who is there.
  for (const auto& slot : m_ListIconMatching) slot->GetNode()->SetActive(false);
  if (m_TablePartyRaid) {
    if (const auto show = KeDataManager::GetSubCharShow(m_TablePartyRaid->BossChar)) {
      KeUIUtils::SetImage(show->IllustPartyRaid, m_imgBoss);
    }
  }
  m_imgBoss->GetNode()->SetActive(true);
  PartyRaidRefreshAsync();
  StartRoutine(WaitTimeSlider(Tables().GameConstant()->PartyRaid_MatchingMaxTime));
  StartRoutine(CheckRemainTime());
}

// Leaving before the battle tells the server, once.
void KeUIPartyRaidMatching::OnClosed() {
  // Set before anything else, so that a refresh answer still under way cannot start a battle in a
  // closed room.
  m_bLeft = true;
  if (m_bStarted) return;
  StopAllRoutines();
  KTApiServer::Instance().Send(this, PartyRaidLeaveReq{});
}

void KeUIPartyRaidMatching::UpdatePartyRaidStatus() {
  if (!m_bStarted) PartyRaidRefreshAsync();
}

void KeUIPartyRaidMatching::OnBtnClose() {
  if (m_bLock) return;
  CloseAndLeave();
}

// Reports the key as handled even while the room is locked, when the press has no effect.
bool KeUIPartyRaidMatching::ProcessSelfBackNavigation() {
  OnBtnClose();
  return true;
}

void KeUIPartyRaidMatching::CloseAndLeave() {
  // OnClosed sends the leave request just when this is false. After a failed start it is still
  // true from the refresh, so without this line the server would not hear that the player left.
  m_bStarted = false;
  Close();
}

Task<> KeUIPartyRaidMatching::PartyRaidRefreshAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, PartyRaidRefreshReq{});
  // The state may have changed during the wait for the answer. Several refreshes can be under way
  // at once; the first that reports a battle sets m_bStarted, and later answers stop here, so the
  // start runs once.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid() || m_bLeft || m_bStarted) co_return;
  m_bStarted = res->is_battle;
  SetPartyRaidMember(res->members);
  if (m_bStarted) PartyRaidStart();
}

void KeUIPartyRaidMatching::SetPartyRaidMember(const List<Ref<PartyRaidWaitMemberProto>>& members) {
  // The old wait belongs to the previous list, and its end would ask for a refresh too early or
  // once too often.
  CheckRefreshTime.Stop();
  m_PartyRaidMember = WithoutNulls(members);
  for (int i = 0; i < m_ListIconMatching.Count(); ++i) {
    const bool shown = i < m_PartyRaidMember.Count();
    m_ListIconMatching[i]->GetNode()->SetActive(shown);
    if (shown) m_ListIconMatching[i]->SetMaching(m_PartyRaidMember[i], false);
  }
  // Finds the earliest end among the members, with 0 meaning none found yet: ends of 500, 320 and
  // 410 give 320. One routine is enough, because the refresh it triggers brings a new list and
  // with it the next wait.
  m_lRefreshTime = 0;
  for (const auto& member : m_PartyRaidMember) {
    if (m_lRefreshTime == 0 || member->wait_end_time < m_lRefreshTime) m_lRefreshTime = member->wait_end_time;
  }
  if (m_lRefreshTime != 0) CheckRefreshTime = StartRoutine(CheckMemberWaitingTime(m_lRefreshTime));
}

Routine KeUIPartyRaidMatching::CheckMemberWaitingTime(std::int64_t time) {
  const DateTime end = KeTime::ConvertToLocalTime(static_cast<double>(time), true);
  while ((end - KeTime::NowOnBaseTimeZone()).TotalSeconds() > 0) co_await Delay(1);
  UpdatePartyRaidStatus();
}

// Fills the slider by the share of time gone: 15 of 60 seconds is a quarter of its maximum. A
// limit of 0 or less skips the loop, and with it the division, and leaves at once unless the room
// is locked.
Routine KeUIPartyRaidMatching::WaitTimeSlider(int iMaxMatChingTime) {
  float counter = 0;
  while (counter < static_cast<float>(iMaxMatChingTime)) {
    m_Slider->SetValueSilently(counter / static_cast<float>(iMaxMatChingTime) * m_Slider->MaxValue());
    co_await NextFrame();
    counter += static_cast<float>(Clock::DeltaTime());
  }
  if (!m_bLock) CloseAndLeave();
}

Routine KeUIPartyRaidMatching::CheckRemainTime() {
  while ((m_dLimiteDateTime - KeTime::NowOnBaseTimeZone()).TotalSeconds() > 0) co_await Delay(1);
  KeUIUtils::DrawMessageBox(GetString(kTextTimeOverTitle), GetString(kTextTimeOver), EMessageBox::Ok, Guarded([this] {
                              // Tested when the button is pressed, not when the box appears, since
                              // the battle may have begun in between. The opener is told that time
                              // is up in both cases.
                              if (!m_bLock) CloseAndLeave();
                              if (opener.timeUp) opener.timeUp();
                            }));
}

void KeUIPartyRaidMatching::PartyRaidStart() {
  // Ends the slider and both clocks, which could otherwise close the room in the middle of the
  // start. It has to come before CoFxMatching is started, or it would stop that as well.
  StopAllRoutines();
  m_bLock = true;
  m_btnCancel->SetInteractable(false);
  KeChatManager::Instance().CloseChat();
  StartRoutine(CoFxMatching());
}

Routine KeUIPartyRaidMatching::CoFxMatching() {
  m_goMatching->SetActive(true);
  co_await Delay(1);
  m_goMatching->SetActive(false);
  PartyRaidBattleStart();
}

Task<> KeUIPartyRaidMatching::PartyRaidBattleStart() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, PartyRaidBattleStartReq{.meta_id = m_TablePartyRaid->Id});
  if (result != KTResult::KTR_SUCCESS) {
    // A start that failed gives the room back: it unlocks and is left.
    if (!context.IsValid()) co_return;
    // CloseAndLeave does not look at the lock, but the flag and the button are put back so that
    // the room is not left in its locked state.
    m_bLock = false;
    m_btnCancel->SetInteractable(true);
    co_return CloseAndLeave();
  }
  // From here on, closing the room sends no leave request.
  m_bStarted = true;
  auto& data = KeDataManager::Instance();
  // The server has charged and paid, so the answer counts whether or not the room is still shown.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)
                           ->Add(res->guild_change_list)
                           ->Add(res->guild_member_change_list)
                           ->Apply();
  data.SetShopTriggerList(res->shop_trigger_change_list);
  KeUnseenBattle::Keep(res->battle_start, changes);
  if (context.IsValid()) {
    const KeUIWindowRef main = opener.raids;
    main.CloseNextWindow();
    const auto battle =
        KeUIManager::Instance().Open<KeUIPartyRaidBattle>(KeUIPartyRaidBattle::kPath, EUIOpenType::BattleLayer2, main);
    // The window may fail to open; the changes are booked by then, and the result is still stored
    // below.
    if (battle) {
      battle->SetOnEnd(opener.battleEnd);
      battle->SetPartyMembers(m_PartyRaidMember);
      battle->SetPartyName(res->member_name_list);
      battle->m_BattleManager->InitBattle(res->battle_start);
      battle->SetRaidBattleResult(res, nullptr, changes);
    }
  }
  // Reached whether or not a battle window was opened.
  data.SetBattleResult(res);
}

}  // namespace kest
