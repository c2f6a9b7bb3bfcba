// The lobby's marks, event entries, offers and guild badges, with their countdowns.

#include "core/time/time.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "data/missions/attendance_data.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "home/lobby/home.h"
#include "home/lobby/sub_menu_item.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextEventIsOver = 2003499;
// These three are ids of GameAlert rows. FollowBadge looks up the row's shortcut to know where a
// tap leads.
constexpr int kRaidAlert = 4;
constexpr int kExploreAlert = 5;
constexpr int kLandWarAlert = 6;
constexpr double kMailAskAgainSeconds = 5;
// Each loop over the badges runs through this list, so a type left out of it is neither refreshed
// nor hidden. BadgeOf has to know the same types.
constexpr NotiType kBadgeTypes[] = {NotiType::LandWarAttack, NotiType::GuildRaidOpen, NotiType::ExploreOpen};

using EndTime = std::function<DateTime()>;
using TimeFormat = std::string (*)(TimeSpan);

// The time is converted once, here. The function returned gives that same end however often it is
// called.
EndTime At(std::int64_t unixSeconds) {
  return [end = KeTime::ConvertToLocalTime(unixSeconds)] { return end; };
}

// The end is asked for again at each step, so one that moves is followed. If it has already
// passed, the label is left as it was and onEnd runs straight away. onEnd runs only when the time
// is up, not when the routine is stopped from outside.
Routine Countdown(EndTime end, Handle<Text> label, TimeFormat format, std::function<void()> onEnd = {}) {
  while (end() > KeTime::NowOnServerTimeZone()) {
    label->SetText(format(end() - KeTime::NowOnServerTimeZone()));
    co_await Delay(1);
  }
  if (onEnd) onEnd();
}

// Empty for the land war while no land is under attack.
EndTime EndOfGuildContent(NotiType type) {
  if (type != NotiType::LandWarAttack)
    return At(type == NotiType::ExploreOpen ? Data().GuildExploreEndAt : Data().GuildRaidEndAt);
  // The first land under attack is taken. The function keeps the land rather than its time, so a
  // changed AttackEndTime shows at the countdown's next step. With no such land the result is an
  // empty function, which SetActiveBadge tests for before it counts.
  const auto land = Data().LandWar->Spots.Find([](const auto& spot) { return spot->AttackGuildIdx.Value() > 0; });
  return land ? [land] { return land->AttackEndTime.Value(); } : EndTime();
}

}  // namespace

// Nothing starts while the lobby is hidden: OnEnable makes up for that.
void KeUIHome::Restart(RoutineHandle& running, Routine routine) {
  // The old routine has to stop before its handle is overwritten, or two countdowns would write to
  // the same label with no handle left to stop the first.
  running.Stop();
  running = StartRoutine(std::move(routine));
}

// A present falls due at midnight with nothing sent: the marks are asked again at each new day as well.
void KeUIHome::FollowDailyMarks() {
  const auto showMemorial = [this] { m_uiItemMemorial->SetNewIcon(Data().AttendanceMemorial->HasUndoneItem()); };
  const auto showStamps = [this] {
    m_uiItemAttendance->SetNewIcon(Data().AttendanceBasic->HasUndoneItem());
    m_uiSepcailMission->SetNewIcon(Data().AttendanceSpecial->FindHasUndoneItem() != nullptr);
  };
  Data().AttendanceMemorial->UpdatedAt.Subscribe(this, showMemorial);
  Data().AttendanceBasic->UpdatedAt.Subscribe(this, showStamps);
  Data().AttendanceSpecial->UpdatedAt.Subscribe(this, showStamps);
  // Each closure reads the attendance data when it runs, so the new day's state is what shows,
  // though no update of that data has come in.
  Data().Events->NewDay.Subscribe(this, [showMemorial, showStamps] {
    showMemorial();
    showStamps();
  });
  Data().TimeMission->UpdatedAt.Subscribe(this, [this] {
    m_uiTimeMission->SetActive(Data().TimeMission->HasValidItem());
    m_uiTimeMission->SetNewIcon(Data().TimeMission->HasCanRewardItem());
  });
  // Whether this entry is there at all is settled once, here. The subscriptions above change only
  // its mark.
  m_uiSepcailMission->SetActive(Data().AttendanceSpecial->IsOpenItem());
}

void KeUIHome::SetNewIcon() {
  const KeNewMarkData& marks = *Data().NewMark;
  m_uiItemAchieveMission->SetNewIcon(KeUIUtils::IsNewAchieveMission());
  m_uiItemMail->SetNewIcon(KeUIUtils::IsNewMail());
  // FollowMailExpiry reads MailUntil once, as it starts, so it is started again at each refresh to
  // wait for the current time.
  Restart(m_mailExpiry, FollowMailExpiry());
  m_uiItemShop->SetNewIcon(KeUIUtils::IsNewGenaralShop());
  m_uiItemStory->SetNewIcon(KeUIUtils::IsNewStory());
  m_uiItemBenefit->SetNewIcon(KeUIUtils::IsNewBenefit());
  m_uiStarterMission->SetNewIcon(marks.StarterMission.Value());
  m_uiTimeMission->SetNewIcon(marks.TimeMission.Value());
  // One entry stands for both the event dungeon and the event story, so either of them lights it.
  m_eventDungeon.item->SetNewIcon(marks.EventDungeon.Value() || marks.EventStory.Value());
  UpdateNewMark();
  UpdatePayShopNewMark();
}

// The quest entry lights when any of the five contents has something new. KeUIQuest shows the same
// five checks one by one, so a content added there belongs here too.
void KeUIHome::UpdateNewMark() {
  using namespace KeUIUtils;
  m_uiItemAlba->SetNewIcon(IsNewRewardAlba());
  m_uiItemQuest->SetNewIcon(IsNewPvp() || IsNewAttrDungeon() || IsNewPartyRaid() || IsNewDefenseWar() ||
                            IsNewBossRetry());
  StartBlackMarektTimer();
}

void KeUIHome::UpdatePayShopNewMark() {
  m_uiItemPayShop->SetNewIcon(KeUIUtils::IsNewPackageShop() || KeUIUtils::IsNewBattlePass());
}

void KeUIHome::SetEventInfo() {
  SetEventEntry(m_eventDungeon, EventSystemType::Dungeon);
  SetEventEntry(m_eventExchange, EventSystemType::Shop);
  SetEventEntry(m_eventRoulette, EventSystemType::Roulette);
}

void KeUIHome::SetEventEntry(EventEntry& entry, EventSystemType type) {
  const auto event = Data().EventMainData->GetInProgressEvent(type);
  const Handle<Node> cell = entry.item->GetNode();
  cell->Parent()->SetActive(bool(event));
  // Without an event the cell is already hidden. The timer is stopped as well, so that the
  // countdown of an earlier event does not go on behind it.
  if (!event) return entry.timer.Stop();
  KeUIUtils::SetTableIconImage(event->home_btn_icon, cell->Find("Icon")->Get<Image>());
  cell->Find("Cap")->Get<Text>()->SetText(GetString(event->home_btn_name));
  // An event that has ended leaves the lobby, rather than wait there at naught for a tap.
  Restart(entry.timer, Countdown(At(event->end_at), entry.time, KeUIUtils::ConvertRemainDateTime,
                                 [cell] { cell->Parent()->SetActive(false); }));
}

void KeUIHome::GoToEvent(const EventEntry& entry, ShortCutType shortcut) {
  // A shortcut that leads nowhere is taken to mean that the event has ended since the entry was
  // shown.
  if (KeUIUtils::GoShortcut(shortcut)) return;
  KeUIUtils::DrawLineMsg(GetString(kTextEventIsOver));
  entry.item->SetActive(false);
}

void KeUIHome::OnBtnEventDungeon() { GoToEvent(m_eventDungeon, ShortCutType::SC_Event_Dungeon); }
void KeUIHome::OnBtnEventExchange() { GoToEvent(m_eventExchange, ShortCutType::SC_Event_Collect); }
void KeUIHome::OnBtnEventRoulette() { GoToEvent(m_eventRoulette, ShortCutType::SC_Event_Roulette); }

void KeUIHome::SetTriggerShop() {
  if (!IsActive()) return;
  // Resetting first stops the earlier countdown and hides the offer, so the return below leaves
  // nothing of an old offer on screen.
  ResetTriggerShop();
  if (!Data().ShopTrigger->IsEnableShopTrigger()) return;
  m_goTriggerObj->SetActive(true);
  CoTriggerTimer =
      StartRoutine(Countdown(At(Data().ShopTrigger->BaseShopTriggerData->buy_end_at), m_txTriggerRemainTime,
                             KeUIUtils::ConvertColonRemainDateTime, [this] { ResetTriggerShop(); }));
}

void KeUIHome::ResetTriggerShop() {
  CoTriggerTimer.Stop();
  m_goTriggerObj->SetActive(false);
}

// The box lets a mail go as it expires: with the last one the mark goes too, as the server says once asked again.
Routine KeUIHome::FollowMailExpiry() {
  // Kept for the whole wait and compared with mailExpiryAsked after it. Say it is 1000: the first
  // time 1000 passes, the exchange stores it and the server is asked at once. If the routine is
  // started again and MailUntil is still 1000, the two are equal and it waits five seconds before
  // asking.
  const std::int64_t until = Data().NewMark->MailUntil;
  if (!KeUIUtils::IsNewMail()) co_return;
  co_await WaitUntil([until] { return KeTime::RemainingUntil(until).TotalSeconds() < 0; });
  // A server whose clock is behind ours may still count it: ask again in a while, not at every frame.
  if (std::exchange(mailExpiryAsked, until) == until) co_await Delay(kMailAskAgainSeconds);
  EnterHomeAsync();
}

void KeUIHome::StartBlackMarektTimer() { Restart(CoBlackMarektTimer, UpdateBlackMarketIcon()); }

Routine KeUIHome::UpdateBlackMarketIcon() {
  if (const auto vendor = Data().GetShopVendor()) {
    m_goBlackMarketIcon->SetActive(true);
    // No label counts down here, so a single wait does: a vendor leaving in 90 seconds gives a
    // delay of 90. A vendor that changes meanwhile is noticed only when UpdateNewMark starts the
    // routine again.
    co_await Delay((KeTime::ConvertToLocalTime(vendor->buy_end_at) - KeTime::NowOnServerTimeZone()).TotalSeconds());
  }
  m_goBlackMarketIcon->SetActive(false);
}

// Any type other than the land war and the exploration gets the raid's badge. The reference is to
// a member, which is why the countdown in SetActiveBadge may hold on to it.
KeUIHome::GuildBadge& KeUIHome::BadgeOf(NotiType type) {
  if (type == NotiType::LandWarAttack) return m_landWarBadge;
  return type == NotiType::ExploreOpen ? m_exploreBadge : m_raidBadge;
}

// Closed or covered too, once the lobby has started: a push before that is not recorded.
void KeUIHome::FollowGuildNews() {
  Data().Events->GuildNewsPushed.Subscribe(this, [this](NotiType type) { OnGuildNoti(type); });
  Data().Events->GuildHallOpened.Subscribe(this, [this] { CheckBadgeState(); });
  Data().Events->NoticeSettingsSaved.Subscribe(this, [this] { OnNoticeSettingsSaved(); });
}

void KeUIHome::OnGuildNoti(NotiType type) {
  // Recorded before any check, so that news arriving while the lobby is hidden or the notice is
  // off can still be shown by a later SetActiveBadge.
  BadgeOf(type).isReceived = true;
  SetActiveBadge(type);
}

void KeUIHome::SetActiveBadge(NotiType type) {
  GuildBadge& badge = BadgeOf(type);
  if (Data().UserSetting->GetIsNotiOff(NotiType::All)) return;
  // Only the button goes. isReceived stays, so the badge can return once this notice is turned on
  // again.
  if (Data().UserSetting->GetIsNotiOff(type)) return badge.button->SetActive(false);
  const EndTime end = EndOfGuildContent(type);
  if (!IsActive() || !end) return;

  // One that has been tapped stays, and counts on, until the player has been to the guild.
  if (badge.isReceived) badge.button->SetActive(true);
  // A badge neither waiting nor still on screen after a tap needs no countdown.
  if (!badge.button->IsActive()) return;
  Restart(badge.timer, Countdown(end, badge.time, KeUIUtils::ConvertRemainDateTime, [&badge, type] {
            // The war goes on with the next land.
            if (type != NotiType::LandWarAttack) badge.isReceived = false;
            badge.button->SetActive(false);
          }));
}

void KeUIHome::RefreshBadgeUI() {
  for (const NotiType type : kBadgeTypes) SetActiveBadge(type);
}

// Neither isReceived nor the timers are touched, so turning the notices on again can bring the
// badges back.
void KeUIHome::HideBadges() {
  for (const NotiType type : kBadgeTypes) BadgeOf(type).button->SetActive(false);
}

// Every notice off hides the badges, which SetActiveBadge leaves as they are.
void KeUIHome::OnNoticeSettingsSaved() {
  if (Data().UserSetting->GetIsNotiOff(NotiType::All)) return HideBadges();
  for (const NotiType type : kBadgeTypes) SetActiveBadge(type);
}

// Runs when the guild hall opens. Badges that were tapped have isReceived cleared and go now,
// while those not yet tapped stay.
void KeUIHome::CheckBadgeState() {
  for (const NotiType type : kBadgeTypes) {
    if (!BadgeOf(type).isReceived) BadgeOf(type).button->SetActive(false);
  }
}

void KeUIHome::FollowBadge(GuildBadge& badge, int gameAlertId) {
  // Only the flag is cleared. The button stays until CheckBadgeState or the end of the countdown
  // hides it.
  badge.isReceived = false;
  KeUIUtils::GoShortcut(KeTableManager::Instance().GameAlert()[gameAlertId]->Shortcut);
}

void KeUIHome::OnBtnLandWarBadge() { FollowBadge(m_landWarBadge, kLandWarAlert); }
void KeUIHome::OnBtnExploreBadge() { FollowBadge(m_exploreBadge, kExploreAlert); }
void KeUIHome::OnBtnGuildRaidBadge() { FollowBadge(m_raidBadge, kRaidAlert); }

}  // namespace kest
