/*
 * Fills one row of a guild's member list, either for a member with grade, contribution and
 * presence, or for an applicant with buttons to accept or reject. SetGuildMemberItem keeps the
 * guild index and the record, and the two requests later read both to say who is meant. Staff
 * rights, and for accepting also the free places, are checked locally before a request goes out,
 * while the server's result decides what is said afterwards. A rejection makes the surrounding
 * window reload its list; an acceptance writes the returned guild into the shared data.
 */
#include "guild/member/guild_member_item.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/hall/guild_main.h"
#include "guild/join/guild_info.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kLevelText = 2000134;
constexpr int kNotStaffText = 2001442;
// Said when the local count already shows a full guild; kFullNowText is said when the server
// answers that it is full.
constexpr int kFullText = 2000662;
constexpr int kDoneText = 2000690;
constexpr int kJoinedElsewhereText = 2000670;
constexpr int kFullNowText = 2000671;
constexpr int kSubLeaderCapText = 2001441;

// A mark says how long ago, in the largest whole unit that it reads right in: "40 min ago", "5 h ago", "3 days ago".
constexpr int kMinutesAgoText = 2000535;
constexpr int kHoursAgoText = 2000536;
constexpr int kDaysAgoText = 2000537;
constexpr int kOverDaysAgoText = 2000565;
constexpr double kMinutesPerHour = 60;
constexpr double kMinutesPerDay = 24 * kMinutesPerHour;
// Hours up to two days, so that no mark says "1 days ago".
constexpr double kHoursUpTo = 2 * kMinutesPerDay;
constexpr int kMostDays = 30;

}  // namespace

std::string LastSeenText(double minutes) {
  // Rounds down, but to no less than 1: 0.4 minutes reads as 1, and so does a negative span, which
  // can arise when clocks disagree.
  const auto whole = [](double value) { return std::max(1, static_cast<int>(std::floor(value))); };
  // The tests run from the shortest span up, each relying on the ones before it having returned.
  // So 59.9 minutes gives 59 minutes, 60 gives 1 hour, 2,879 gives 47 hours, 2,880 gives 2 days,
  // and 43,200, which is 30 days, gives the last text.
  if (minutes < kMinutesPerHour) return GetString(kMinutesAgoText, whole(minutes));
  if (minutes < kHoursUpTo) return GetString(kHoursAgoText, whole(minutes / kMinutesPerHour));
  if (minutes < kMostDays * kMinutesPerDay) return GetString(kDaysAgoText, whole(minutes / kMinutesPerDay));
  return GetString(kOverDaysAgoText, kMostDays);
}

KEST_REGISTER(KeUISGuildMemberItem, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txName, m_txLv, m_txBp, m_txOffline, m_goOnline, m_goMemberStatus, m_txGuildContribute,
              m_goLeader, m_goSubLeader, m_goNormal, m_goApplyStatus);
  KEST_HANDLERS(OnBtnMember, OnBtnAcceptResApply, OnBtnRejectResApply);
}

void KeUISGuildMemberItem::SetGuildMemberItem(std::int64_t guildIdx, Ref<GuildMemberProto> member) {
  m_lGuildIdx = guildIdx;
  // The row holds the record from here on and `record` refers into it; the parameter is empty
  // after the move and must not be read below.
  m_GuildMemberInfo = std::move(member);
  const GuildMemberProto& record = *m_GuildMemberInfo;

  // An application is a member record with a grade of its own, so one test decides which half of
  // the row shows.
  const bool isApplicant = record.member_grade == GuildGradeType::GUILD_GRADE_APPLY;
  m_goMemberStatus->SetActive(!isApplicant);
  m_goApplyStatus->SetActive(isApplicant);
  if (!isApplicant) {
    m_txGuildContribute->SetText(ToNumberString(record.contribute));
    // Each mark is set whether it is to show or not, so a row used again for another member drops
    // the mark of the last one.
    m_goLeader->SetActive(record.member_grade == GuildGradeType::GUILD_GRADE_LEADER);
    m_goSubLeader->SetActive(record.member_grade == GuildGradeType::GUILD_GRADE_SUB_LEADER);
    m_goNormal->SetActive(record.member_grade == GuildGradeType::GUILD_GRADE_NORMAL);
  }

  // A row can be filled many times, so the icon of the last filling is handed back before the next
  // is fetched.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
  if (m_uiCharIcon) {
    m_uiCharIcon->SetIconUser(record.portrait_id, record.member_idx, true);
    // OnBtnMember passes a tap on the row to this icon, so the icon is given the record too.
    m_uiCharIcon->SetGuildMember(m_GuildMemberInfo);
  }
  m_txName->SetText(KeUIUtils::PlayerText(record.member_name));
  m_txLv->SetText(GetString(kLevelText, record.lv));
  m_txBp->SetText(ToNumberString(record.battle_point));

  // The server knows who is in the game: one who said good night a minute ago is not, though seen just now.
  m_goOnline->SetActive(record.is_online);
  m_txOffline->SetActive(!record.is_online);
  if (!record.is_online) {
    // The span is worked out once, when the row is filled; the text does not count on by itself
    // afterwards.
    m_txOffline->SetText(
        LastSeenText((KeTime::NowOnServerTimeZone() - KeTime::ConvertToLocalTime(double(record.time))).TotalMinutes()));
  }
}

void KeUISGuildMemberItem::OnBtnMember() {
  // The icon does the opening, so a row that got no icon ignores the tap.
  if (m_uiCharIcon) m_uiCharIcon->OnBtnPortrait();
}

void KeUISGuildMemberItem::OnBtnAcceptResApply() {
  const KeDataManager& data = KeDataManager::Instance();
  // The grade is tested before the room, so a player who may not accept anyone is told that even
  // when the guild is full.
  if (!data.User->IsGuildStaff()) return KeUIUtils::DrawLineMsg(GetString(kNotStaffText));
  // With 30 places, 29 members let the request go out and 30 do not. These are local counts that
  // may be behind the server's, which is why the answer can still say the guild is full.
  if (data.Guild->MemberCount.Value() >= data.Guild->MaxMemberCount.Value()) {
    return KeUIUtils::DrawLineMsg(GetString(kFullText));
  }
  GuildApplyAcceptAsync();
}

Task<> KeUISGuildMemberItem::GuildApplyAcceptAsync() {
  // The row is not a window itself, so the request is sent on behalf of the window found around
  // its node.
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      window, GuildApplyAcceptReq{.guild_idx = m_lGuildIdx, .guild_member_idx = m_GuildMemberInfo->member_idx});
  // The named refusals each have a message; with any other result this method says nothing and
  // changes nothing.
  switch (result) {
    case KTResult::KTR_SUCCESS:
      KeDataManager::Instance().UpdateGuild(res->guild_info);
      KeUIUtils::DrawLineMsg(GetString(kDoneText));
      break;
    case KTResult::KTR_GUILD_EXIST_GUILD: KeUIUtils::DrawLineMsg(GetString(kJoinedElsewhereText)); break;
    case KTResult::KTR_GUILD_MEMBER_FULL: KeUIUtils::DrawLineMsg(GetString(kFullNowText)); break;
    case KTResult::KTR_GUILD_MAX_SUB_LEADER_COUNT: KeUIUtils::DrawLineMsg(GetString(kSubLeaderCapText)); break;
    default: break;
  }
}

void KeUISGuildMemberItem::OnBtnRejectResApply() {
  // Turning someone away needs no free place, so the grade is the one thing tested here.
  if (!KeDataManager::Instance().User->IsGuildStaff()) return KeUIUtils::DrawLineMsg(GetString(kNotStaffText));
  GuildApplyRejectAsync();
}

Task<> KeUISGuildMemberItem::GuildApplyRejectAsync() {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      window, GuildApplyRejectReq{.guild_idx = m_lGuildIdx, .guild_member_idx = m_GuildMemberInfo->member_idx});
  if (result == KTResult::KTR_GUILD_MAX_SUB_LEADER_COUNT) {
    // Refused: the applicant stays.
    KeUIUtils::DrawLineMsg(GetString(kSubLeaderCapText));
    co_return;
  }
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUIUtils::DrawLineMsg(GetString(kDoneText));
  // The applicants are the server's alone: the list that showed this one asks again.
  if (!context.IsValid()) co_return;
  // The row can sit in either of two windows. Both kinds are looked for among its parents, and a
  // lookup that finds nothing is skipped.
  if (const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey())) hall->Refresh();
  if (const auto card = GetNode()->GetInParents<KeUIGuildInfo>(KeUIGuildInfo::PartKey())) card->Refresh();
}

}  // namespace kest
