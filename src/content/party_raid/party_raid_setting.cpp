/*
 * Lets the player set a party for one raid and sends it either into a solo battle or into the
 * matching room. InitPartyRaid fixes the deadline and asks the server for the enemies, while a
 * routine started in OnSetupView raises m_bIsTimeOver once the deadline has passed. Both buttons
 * check this flag, ask about empty slots and meet in PartyRaidStart, which checks the power,
 * stores the party and splits into the two requests. Pressing one button holds the other until the
 * path is dropped or answered.
 */
#include "content/party_raid/party_raid_setting.h"

#include "battle/modes/mode_steps.h"
#include "battle/modes/party_raid_battle.h"
#include "battle/unseen_battle.h"
#include "content/party_raid/party_raid_main.h"
#include "content/party_raid/party_raid_matching.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/battle_guild/party_raid.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextTimeOverTitle = 2000094;
constexpr int kTextNeededPower = 2000570;
constexpr int kTextTooWeak = 2000575;
constexpr int kTextSoloQuestion = 2000585;
constexpr int kTextEmptySlots = 2001613;
constexpr int kTextTimeOver = 2003131;

}  // namespace

KEST_REGISTER(KeUIPartyRaidSetting, KeUIBattlePartySetting) {
  KEST_FIELDS(m_btnSolo, m_btnParty, m_txReqBattlePoint);
  KEST_HANDLERS(OnBtnSoloPartyRaid, OnBtnPartyRaid, OnClickClose);
}

void KeUIPartyRaidSetting::OnStart() {
  KeUIBattlePartySetting::OnStart();
  m_ePartyType = PartyType::PARTY_RAID;
}

void KeUIPartyRaidSetting::InitPartyRaid(Ref<KeTablePartyRaidData> tablePartyRaid, TimeSpan refreshTime,
                                         std::function<void()> onEnd) {
  SetOnEnd(std::move(onEnd));
  m_bIsTimeOver = false;
  // The time left becomes a fixed moment, so later waits do not shift it: 300 seconds at 10:00
  // give 10:05.
  m_dLimiteDateTime = KeTime::NowOnBaseTimeZone() + refreshTime;
  m_tablePartyRaid = std::move(tablePartyRaid);
  PartyRaidBattleInfoAsync();
}

void KeUIPartyRaidSetting::OnSetupView() {
  InitEnemyPartySlot();
  // Stops a countdown from an earlier setup, so that only one runs.
  StopAllRoutines();
  StartRoutine(CheckRemainTime());
}

Task<> KeUIPartyRaidSetting::PartyRaidBattleInfoAsync() {
  const int raidId = m_tablePartyRaid->Id;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, PartyRaidBattleInfoReq{.meta_id = raidId});
  // The result is checked before `res` is read, and the context before the members are touched,
  // since the window may have closed during the wait.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  KeUIBattlePartySetting::Init(m_ePartyType);
  m_listEnemyInfo = WithoutNulls(res->enemy_list);
  UpdateEnemyPartySlot();
  m_txReqBattlePoint->SetText(GetString(kTextNeededPower, ToNumberString(m_tablePartyRaid->NeedAtt)));
}

// Gives 0 while no raid is set, instead of reading a null row.
int KeUIPartyRaidSetting::EnemyBattleSet() const { return m_tablePartyRaid ? m_tablePartyRaid->BtlSet : 0; }

void KeUIPartyRaidSetting::UpdateEnemyPartySlot() { ShowEnemies(m_listEnemyInfo, false); }

// Looks at the clock about once a second and only raises the flag; the buttons act on it when
// pressed.
Routine KeUIPartyRaidSetting::CheckRemainTime() {
  while ((m_dLimiteDateTime - KeTime::NowOnBaseTimeZone()).TotalSeconds() > 0) co_await Delay(1);
  m_bIsTimeOver = true;
}

void KeUIPartyRaidSetting::OnBtnSoloPartyRaid() {
  // Holds the other button so that both paths cannot be started together; the ways out of this one
  // have to free it again.
  m_btnParty->SetInteractable(false);
  const auto release = Guarded([this] { m_btnParty->SetInteractable(true); });
  if (m_bIsTimeOver) {
    release();
    KeUIUtils::DrawMessageBox(GetString(kTextTimeOverTitle), GetString(kTextTimeOver), EMessageBox::Ok,
                              Guarded([this] { ProcessSelfBackNavigation(); }));
    return;
  }
  if (!KeDataManager::Instance().IsEmptyPartySet(m_listPartySet)) return PartyRaidStart(true);
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextEmptySlots), EMessageBox::Ok_Cancel,
                            Guarded([this] { PartyRaidStart(true); }), release);
}

void KeUIPartyRaidSetting::OnBtnPartyRaid() {
  m_btnSolo->SetInteractable(false);
  const auto release = Guarded([this] { m_btnSolo->SetInteractable(true); });
  if (m_bIsTimeOver) {
    release();
    KeUIUtils::DrawMessageBox(GetString(kTextTimeOverTitle), GetString(kTextTimeOver), EMessageBox::Ok,
                              Guarded([this] { ProcessSelfBackNavigation(); }));
    return;
  }
  if (!KeDataManager::Instance().IsEmptyPartySet(m_listPartySet)) return PartyRaidStart(false);
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextEmptySlots), EMessageBox::Ok_Cancel,
                            Guarded([this] { PartyRaidStart(false); }), release);
}

Task<> KeUIPartyRaidSetting::PartyRaidJoinAsync(List<int> slots) {
  // Slots without a character are left out: {12, 0, 31} sends {12, 31}.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, PartyRaidJoinReq{.meta_id = m_tablePartyRaid->Id,
                             .char_id_list = slots.Where([](int charId) { return charId > 0; })});
  if (!context.IsValid()) co_return;
  // Both are freed before the result is checked, so a refused join can be tried again.
  m_btnSolo->SetInteractable(true);
  m_btnParty->SetInteractable(true);
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUIManager::Instance()
      .OpenBody<KeUIPartyRaidMatching>(KeUIPartyRaidMatching::kPath, this)
      ->Init(m_tablePartyRaid, m_dLimiteDateTime,
             {.raids = PrevWindow(), .battleEnd = OnEnd(), .timeUp = Guarded([this] {
                                                             // The turn may run out after this window has closed;
                                                             // going back a second time would run the opener's
                                                             // callback again.
                                                             if (IsOpened()) ProcessSelfBackNavigation();
                                                           })});
}

void KeUIPartyRaidSetting::PartyRaidStart(bool bIsSolo) {
  // Power equal to NeedAtt is enough. Both buttons are freed because this method serves either
  // path.
  if (m_fSumBp < m_tablePartyRaid->NeedAtt) {
    m_btnSolo->SetInteractable(true);
    m_btnParty->SetInteractable(true);
    return KeUIUtils::DrawLineMsg(GetString(kTextTooWeak));
  }
  // Stored before the solo question, so the party is kept even when the player cancels there.
  KeDataManager::Instance().Party->UpdatePartyInfo(PartyType::PARTY_RAID, m_listPartySet);
  if (!bIsSolo) {
    PartyRaidJoinAsync(m_listPartySet);
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextSoloQuestion), EMessageBox::Ok_Cancel,
                            Guarded([this] { PartyRaidSoloBattleStartReqAsync(m_listPartySet); }),
                            Guarded([this] { m_btnParty->SetInteractable(true); }));
}

Task<> KeUIPartyRaidSetting::PartyRaidSoloBattleStartReqAsync(List<int> slots) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, PartyRaidSoloBattleStartReq{.meta_id = m_tablePartyRaid->Id,
                                        .char_id_list = slots.Where([](int charId) { return charId > 0; })});
  // Done before the result check, so that a failed request frees the button too.
  if (context.IsValid()) m_btnParty->SetInteractable(true);
  if (result != KTResult::KTR_SUCCESS) co_return;
  auto& data = KeDataManager::Instance();
  // Applied even when the window has closed: the server has charged and paid.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)
                           ->Add(res->guild_change_list)
                           ->Add(res->guild_member_change_list)
                           ->Apply();
  data.SetShopTriggerList(res->shop_trigger_change_list);
  data.SetBattleResult(res);
  KeUnseenBattle::Keep(res->battle_start, changes);
  // Storing the answer needs only `res` and the shared data; opening the battle needs this window
  // as its opener.
  if (!context.IsValid()) co_return;
  const auto battle = OpenModeBattle<KeUIPartyRaidBattle>(this, KeUIPartyRaidBattle::kPath, res->battle_start);
  if (!battle) co_return;
  // A solo battle has no partners, so members and name are emptied, and the solo answer goes in as
  // the second argument with null before it.
  battle->SetPartyMembers({});
  battle->SetPartyName({});
  battle->SetRaidBattleResult(nullptr, res, changes);
}

void KeUIPartyRaidSetting::OnClickClose() { ProcessSelfBackNavigation(); }

bool KeUIPartyRaidSetting::ProcessSelfBackNavigation() {
  // The countdown ends first and the callback runs last, so the opener gets control after this
  // window has been told to close.
  StopAllRoutines();
  Close();
  RunOnEnd();
  return true;
}

}  // namespace kest
