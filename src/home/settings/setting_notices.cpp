/*
 * Lets the player edit notifications, in-game alarms and automatic selling, and asks for push
 * consent. Three of the windows work on the shared Setting() but commit at different times. The
 * push window compares its rows with the stored list on closing and sends only if something
 * differs. The alarm window writes each flip to the setting at once and sends on closing. The
 * auto-sell window changes the setting only after the server has accepted it.
 */
#include "home/settings/setting_notices.h"

#include <algorithm>

#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "home/settings/setting_main.h"
#include "net/api_server.h"
#include "protocol/core/user_setting.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr int kGradeText = 2001018;
constexpr int kTextForGuildMembers = 2004539;

void SetChildShown(const Handle<Toggle>& toggle, std::string_view child, bool active) {
  if (const auto found = toggle->GetNode()->Find(child)) found->SetActive(active);
}

void ShowCaps(const Handle<Toggle>& toggle) {
  SetChildShown(toggle, "Cap_Select", toggle->IsOn());
  SetChildShown(toggle, "Cap", !toggle->IsOn());
}

// Both bounds count: groups 3, 4 and 5 belong to the guild, 2 and 6 do not.
bool IsGuildGroup(int group) { return group >= 3 && group <= 5; }

KeUserSetting& Setting() { return *Data().UserSetting; }

}  // namespace

KEST_REGISTER(KeUISettingPushItem, KeAssetUI) {
  KEST_FIELDS(m_tgOnOff, m_iId);
  // SetSwitch and TextSetting never touch the name, so a row driven only through them can do
  // without one.
  KEST_OPTIONAL_FIELDS(m_txName);
  KEST_HANDLERS(OnBtnToggle);
}

KEST_REGISTER(KeUISettingPush, KeUIWindow) {
  KEST_FIELDS(m_trScvRoot, m_uiRootPushOff, m_uiListPushOff, goDim);
  KEST_HANDLERS(OnBtnAllSetOn, OnBtnAllSetOff, OnBtnOnSave);
}

KEST_REGISTER(KeUISettingGameAlarm, KeUIWindow) {
  KEST_FIELDS(notiSettings, goDim);
  KEST_HANDLERS(OnBtnToggle, OnBtnOnSave);
}

KEST_REGISTER_RECORD(KeUISettingGameAlarm::NotiSetting) { KEST_FIELDS(notiType, toOn, toOff); }

KEST_REGISTER(KeUISettingEqu, KeUIWindow) {
  KEST_FIELDS(m_goEquSellList, m_txGrade, m_tgAutoSell);
  KEST_HANDLERS(OnBtnSave);
}

KEST_REGISTER(KeUIPush, KeUIWindow) {
  KEST_FIELDS(m_tgPushEnabled, m_tgAdAgreement, m_tgAdAgreementNight);
  KEST_HANDLERS(OnBtnStart, OnBtnDetail);
}

// False while m_pushData is null, so a row without a table entry behaves like an ordinary one.
bool KeUISettingPushItem::IsGuildRowOutsideGuild() const {
  return m_pushData && IsGuildGroup(m_pushData->Group) && !Data().User->IsGuildMember();
}

void KeUISettingPushItem::Init() {
  m_pushData = Tables().Push()[m_iId];
  if (m_pushData) m_txName->SetText(GetStringOrEmpty(m_pushData->Name));
  const bool outside = IsGuildRowOutsideGuild();
  // Set in both cases, because a row locked at an earlier opening must be usable again once she
  // has joined a guild.
  for (const auto& toggle : m_tgOnOff) toggle->SetInteractable(!outside);
  if (outside) {
    // Neither on nor off until she joins a guild, and the row says why.
    m_txName->SetText(GetString(kTextForGuildMembers, GetStringOrEmpty(m_pushData->Name)));
    m_tgOnOff[0]->SetIsOnSilently(false);
    m_tgOnOff[1]->SetIsOnSilently(false);
    return TextSetting();
  }
  // The list holds what is switched off, so an id that is missing from it means on.
  const bool off = Setting().PushOff.Contains(m_iId);
  m_tgOnOff[0]->SetIsOnSilently(!off);
  m_tgOnOff[1]->SetIsOnSilently(off);
  TextSetting();
}

void KeUISettingPushItem::TextSetting() {
  for (const auto& toggle : m_tgOnOff) ShowCaps(toggle);
  if (!IsGuildRowOutsideGuild()) return;
  for (const auto& toggle : m_tgOnOff) {
    SetChildShown(toggle, "Cap_Select", false);
    SetChildShown(toggle, "Cap", true);
  }
}

bool KeUISettingPushItem::IsSwitchedOff() const { return m_tgOnOff[1]->IsOn(); }

void KeUISettingPushItem::SetSwitch(bool on) {
  m_tgOnOff[0]->SetIsOnSilently(on);
  m_tgOnOff[1]->SetIsOnSilently(!on);
  TextSetting();
}

void KeUISettingPushItem::OnBtnToggle() {
  // Inside a guild, or for an ordinary row, the captions simply follow the toggles. For a locked
  // row only the selection background is hidden.
  if (!IsGuildRowOutsideGuild()) return TextSetting();
  for (const auto& toggle : m_tgOnOff) SetChildShown(toggle, "Bg_Select", false);
}

void KeUISettingPush::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] {
    // Must come before the test, since this call is what raises the count. Closing without a
    // change therefore sends nothing.
    GetPushSetting();
    if (m_iDirtyCnt > 0) UserSettingUpdateAsync();
  });
}

void KeUISettingPush::OnSetupView() {
  m_iDirtyCnt = 0;
  KeUISettingMain::ResetOpenClickCount();
  for (const auto& row : m_uiListPushOff) row->Init();
  // On by default, and kept in the player preferences rather than in the user setting that the
  // rows read.
  const bool all = KePlayerPrefs::GetBool(KeDefine::SET_USER_PUSH_SETTING, true);
  m_uiRootPushOff->SetSwitch(all);
  goDim->SetActive(!all);
}

void KeUISettingPush::OnBtnAllSetOn() {
  // Goes on only if the pair now stands at on; the opposite handler has the mirrored test, so one
  // flip is stored once.
  if (m_uiRootPushOff->IsSwitchedOff()) return;
  SetAllPush(true);
}

void KeUISettingPush::OnBtnAllSetOff() {
  if (!m_uiRootPushOff->IsSwitchedOff()) return;
  SetAllPush(false);
}

// Only dims the rows: single notifications keep their state, and the server is not told.
void KeUISettingPush::SetAllPush(bool on) {
  goDim->SetActive(!on);
  m_uiRootPushOff->TextSetting();
  KePlayerPrefs::SetBool(KeDefine::SET_USER_PUSH_SETTING, on);
  Preferences::Save();
}

// Brings PushOff level with the rows and counts the differences. With 4 and 9 listed, row 4 now
// on, row 7 now off and row 9 still off, the list becomes 9, 7 and the count rises by 2. Ids that
// have no row here stay as they are.
void KeUISettingPush::GetPushSetting() {
  List<int>& pushOff = Setting().PushOff;
  for (const auto& row : m_uiListPushOff) {
    const int id = row->Id();
    const bool listed = pushOff.Contains(id);
    if (row->IsSwitchedOff() && !listed) {
      pushOff.push_back(id);
      ++m_iDirtyCnt;
    } else if (!row->IsSwitchedOff() && listed) {
      std::erase(pushOff, id);
      ++m_iDirtyCnt;
    }
  }
}

Task<> KeUISettingPush::UserSettingUpdateAsync() {
  // Sends the whole list rather than the differences. Only the push members are named, as each
  // window here fills just its own part of the shared request.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, UserSettingUpdateReq{.push_off_list_save = true, .push_off_list = Setting().PushOff});
  if (result == KTResult::KTR_SUCCESS) m_iDirtyCnt = 0;
}

void KeUISettingGameAlarm::OnStart() {
  // The layout lists the rows in the order of NotiType.
  for (int i = 0; i < notiSettings.Count(); ++i) notiSettings[i].notiType = static_cast<NotiType>(i);
  // Sends on every close, changed or not, unlike the push window with its count.
  OnCloseAsObservable().Subscribe(this, [this] { UserSettingUpdateAsync(); });
}

void KeUISettingGameAlarm::OnSetupView() {
  KeUISettingMain::ResetOpenClickCount();
  for (const NotiSetting& row : notiSettings) {
    const bool off = Setting().GetIsNotiOff(row.notiType);
    row.toOn->SetIsOnSilently(!off);
    row.toOff->SetIsOnSilently(off);
    // Needed because the silent changes above do not redraw the selection marks.
    for (const auto& toggle : {row.toOn, row.toOff}) ShowSelection(toggle);
    // Only the row for all notices controls the dimming; the other rows leave it alone.
    if (row.notiType == NotiType::All) goDim->SetActive(off);
  }
}

void KeUISettingGameAlarm::ShowSelection(const Handle<Toggle>& toggle) {
  SetChildShown(toggle, "Bg_Select", toggle->IsOn());
  SetChildShown(toggle, "Cap_Select", toggle->IsOn());
}

// One handler serves every row and is not told which was tapped, so it redraws them all and finds
// the flipped one by comparing it with the stored setting.
void KeUISettingGameAlarm::OnBtnToggle() {
  for (const NotiSetting& row : notiSettings) {
    for (const auto& toggle : {row.toOn, row.toOff}) ShowSelection(toggle);
    // Only the toggle that was just switched on differs from the stored state.
    const bool off = row.toOff->IsOn();
    // While a pair is changing over, both toggles can be off for a moment. Such a row has no state
    // to store yet.
    if (!row.toOn->IsOn() && !off) continue;
    // If a notice is stored as on and its off toggle was just chosen, true differs from false and
    // is stored. On a further call the two agree and the row is skipped.
    if (off == Setting().GetIsNotiOff(row.notiType)) continue;
    Setting().UpdateNotiOff(row.notiType, off);
    if (row.notiType == NotiType::All) goDim->SetActive(off);
  }
}

Task<> KeUISettingGameAlarm::UserSettingUpdateAsync() {
  const KeUserSetting& setting = Setting();
  const auto off = [&](NotiType type) { return setting.GetIsNotiOff(type); };
  // Each of the six settings goes with its own save flag, whether or not it was changed.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, UserSettingUpdateReq{.party_raid_noti_off_save = true,
                                 .party_raid_noti_off = off(NotiType::PartyRaidOpen),
                                 .guild_member_login_noti_off_save = true,
                                 .guild_member_login_noti_off = off(NotiType::GuildMemberLogin),
                                 .land_war_attack_noti_off_save = true,
                                 .land_war_attack_noti_off = off(NotiType::LandWarAttack),
                                 .explore_open_noti_off_save = true,
                                 .explore_open_noti_off = off(NotiType::ExploreOpen),
                                 .guild_raid_open_noti_off_save = true,
                                 .guild_raid_open_noti_off = off(NotiType::GuildRaidOpen),
                                 .equip_auto_enchant_popup_off_save = true,
                                 .equip_auto_enchant_popup_off = off(NotiType::AutoUpgrade)});
  // Listeners hear of the change only once the server has accepted it.
  if (result == KTResult::KTR_SUCCESS) Data().Events->NoticeSettingsSaved.OnNext();
}

bool KeUISettingEqu::SortDescendingGrade(const Ref<KeTableItemEquGradeData>& a, const Ref<KeTableItemEquGradeData>& b) {
  // Strictly greater, because std::ranges::sort needs equal ids to compare as false.
  return a->Id > b->Id;
}

void KeUISettingEqu::OnStart() {
  m_TableItemEquGrade = Tables().ItemEquipGrade().FindAll([](const auto& row) { return row->AutoSellSetting; });
  // The sorted order ties everything together: position i means the same grade in the node, text
  // and toggle lists here, in OnSetupView and in OnBtnSave. Ids 2, 5 and 4 become 5, 4, 2, so the
  // second row stands for grade 4.
  std::ranges::sort(m_TableItemEquGrade, SortDescendingGrade);
  for (int i = 0; i < m_goEquSellList.Count(); ++i) {
    // Rows beyond the offered grades are hidden and skipped, as there is no table entry to read
    // for them. With three grades and five rows, the last two disappear.
    const bool offered = i < m_TableItemEquGrade.Count();
    m_goEquSellList[i]->SetActive(offered);
    if (!offered) continue;
    // By the name that the bag's filter and the tooltips give the grade.
    m_txGrade[i]->SetText(GetString(kGradeText, GetString(m_TableItemEquGrade[i]->Name)));
    m_tgAutoSell[i]->SetIsOnSilently(false);
  }
}

void KeUISettingEqu::OnSetupView() {
  // Bounded by both lists, since either may be the shorter one.
  const int shown = std::min(m_TableItemEquGrade.Count(), m_tgAutoSell.Count());
  for (int i = 0; i < shown; ++i) {
    const auto grade = static_cast<EquipGradeType>(m_TableItemEquGrade[i]->Id);
    m_tgAutoSell[i]->SetIsOnSilently(Setting().AutoSellGradeList.Contains(grade));
  }
}

void KeUISettingEqu::OnBtnSave() {
  // Built afresh from the rows shown. It may end up empty, and is sent then too, so that automatic
  // selling can be switched off for all of them.
  List<EquipGradeType> grades;
  const int shown = std::min(m_TableItemEquGrade.Count(), m_tgAutoSell.Count());
  for (int i = 0; i < shown; ++i) {
    if (m_tgAutoSell[i]->IsOn()) grades.push_back(static_cast<EquipGradeType>(m_TableItemEquGrade[i]->Id));
  }
  UserSettingUpdateAsync(std::move(grades));
}

// The list is taken by value so that it lives in the coroutine across the wait; a reference to the
// caller's local would dangle.
Task<> KeUISettingEqu::UserSettingUpdateAsync(List<EquipGradeType> grades) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, UserSettingUpdateReq{.equip_auto_sell_grade_list_save = true, .equip_auto_sell_grade_list = grades});
  // On failure the window stays open with the choice still in its toggles, and the stored setting
  // is untouched.
  if (result != KTResult::KTR_SUCCESS) co_return;
  Setting().UpdateAutoSell(grades);
  // The window may be gone when the answer arrives. The setting is updated either way, but Close
  // needs a valid context.
  if (context.IsValid()) Close();
}

void KeUIPush::Init() {
  m_delRegisterPush = nullptr;
  for (const auto& toggle : {m_tgPushEnabled, m_tgAdAgreement, m_tgAdAgreementNight}) toggle->SetIsOn(true);
}

void KeUIPush::OnBtnStart() {
  // Taken out of the member first, so it runs at most once even if the button is pressed again.
  // The toggles are read before Close and the callback runs after it, when the window no longer
  // stands in the way.
  const auto callback = std::exchange(m_delRegisterPush, nullptr);
  const bool pushEnabled = m_tgPushEnabled->IsOn();
  const bool adAgreement = m_tgAdAgreement->IsOn();
  const bool adAgreementNight = m_tgAdAgreementNight->IsOn();
  Close();
  if (callback) callback(pushEnabled, adAgreement, adAgreementNight);
}

}  // namespace kest
