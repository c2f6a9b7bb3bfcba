/*
 * Fills a card with another player's profile and lets a guild leader hand over the guild, change
 * the member's grade or expel the member. Init stores and draws the profile first, then passes the
 * guild record to SetGuildMember, which picks the buttons from the player's own grade and the
 * member's. The button handlers check what can be known locally, ask for confirmation where needed
 * and start a request. The three guild requests write the server's answer into the shared data
 * before they touch the window, which may have closed while the answer was on its way.
 */
#include "guild/member/guild_member_info.h"

#include "assets/asset_manager.h"
#include "character/collection/detail_view.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/core/user.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Ids passed to GetString. Two of them are given an argument: kLevelText the level and
// kExpelAskText the member's name.
constexpr int kLevelText = 2000134;
constexpr int kHandOverAskText = 2000684;
constexpr int kSubLeaderCapText = 2000669;
constexpr int kFewPointsText = 2000672;
constexpr int kExpelAskText = 2000698;
constexpr int kHandedOverText = 2000694;
constexpr int kGradeChangedText = 2000693;
constexpr int kExpelledText = 2000692;

}  // namespace

KEST_REGISTER(KeUIGuildMemberInfo, KeUIWindow) {
  KEST_FIELDS(m_trIconChar, m_txUserName, m_txLv, m_txBP, m_goLeaderBtn, m_goDeleteSubLeaderBtn, m_goAddSubLeaderBtn,
              m_goGetOutBtn);
  // A layout may do without this field, so SetFriend tests it before writing, unlike the texts
  // registered above.
  KEST_OPTIONAL_FIELDS(m_txUserId);
  KEST_HANDLERS(OnBtnLeader, OnBtnDeleteSubLeader, OnBtnAddSubLeader, OnBtnGuildOut, OnBtnDetailView);
}

void KeUIGuildMemberInfo::Init(Ref<UserProfileInfoRes> portraitInfo, Ref<GuildMemberProto> guildMemberInfo,
                               int subLeaders) {
  // The profile has to be stored before SetFriend, which dereferences it without a test, so
  // `portraitInfo` must not be null. `guildMemberInfo` may be: SetGuildMember then hides the
  // leader's buttons.
  subLeaderCount = subLeaders;
  m_PortraitInfo = std::move(portraitInfo);
  SetFriend();
  SetGuildMember(std::move(guildMemberInfo));
}

void KeUIGuildMemberInfo::SetFriend() {
  // The icon of an earlier call is handed back before a new one is fetched, so a second Init does
  // not leave two under m_trIconChar.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon =
      KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER_BIG, m_trIconChar);
  const UserProfileInfoRes& profile = *m_PortraitInfo;
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(profile.portrait_id, 0, true);
  if (m_txUserId) m_txUserId->SetText(std::to_string(profile.user_idx));
  m_txUserName->SetText(KeUIUtils::PlayerText(profile.user_name));
  m_txLv->SetText(GetString(kLevelText, profile.lv));
  m_txBP->SetText(ToNumberString(profile.battle_point));
}

void KeUIGuildMemberInfo::SetGuildMember(Ref<GuildMemberProto> guildMemberInfo) {
  // This is the grade of the player looking at the card, read afresh from the shared data, not
  // that of the member shown on it.
  const bool isLeader = KeDataManager::Instance().User->GuildGrade.Value() == GuildGradeType::GUILD_GRADE_LEADER;
  // Without a record, with a mere application, or for a player who does not lead, all four buttons
  // go. The return comes before the record is stored, so m_GuildMemberInfo is not replaced here;
  // the guild requests begin by testing it and do nothing while it is empty.
  if (!guildMemberInfo || guildMemberInfo->member_grade == GuildGradeType::GUILD_GRADE_APPLY || !isLeader) {
    return ShowLeaderMenu(false);
  }
  m_GuildMemberInfo = std::move(guildMemberInfo);
  // A sub-leader can be given the guild, demoted or expelled; an ordinary member can be promoted
  // or expelled. Handing the guild to an ordinary member thus takes two steps: a promotion, after
  // which the buttons are drawn again, and then the hand-over.
  switch (m_GuildMemberInfo->member_grade) {
    case GuildGradeType::GUILD_GRADE_SUB_LEADER:
      m_goLeaderBtn->SetActive(true);
      m_goDeleteSubLeaderBtn->SetActive(true);
      m_goAddSubLeaderBtn->SetActive(false);
      m_goGetOutBtn->SetActive(true);
      break;
    case GuildGradeType::GUILD_GRADE_NORMAL:
      m_goLeaderBtn->SetActive(false);
      m_goDeleteSubLeaderBtn->SetActive(false);
      m_goAddSubLeaderBtn->SetActive(true);
      m_goGetOutBtn->SetActive(true);
      break;
    default: break;
  }
}

void KeUIGuildMemberInfo::ShowLeaderMenu(bool show) {
  for (const auto& button : {m_goLeaderBtn, m_goDeleteSubLeaderBtn, m_goAddSubLeaderBtn, m_goGetOutBtn}) {
    button->SetActive(show);
  }
}

void KeUIGuildMemberInfo::OnBtnLeader() {
  // The request goes out from the box's callback, not from the tap itself. Promoting and demoting,
  // by contrast, are sent at once.
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kHandOverAskText), EMessageBox::Ok_Cancel,
                            Guarded([this] { GuildMasterUpdateAsync(); }));
}

void KeUIGuildMemberInfo::OnBtnDeleteSubLeader() { GuildMemberGradeUpdateAsync(GuildGradeType::GUILD_GRADE_NORMAL); }

void KeUIGuildMemberInfo::OnBtnAddSubLeader() {
  // With a cap of 2, counts of 0 and 1 go on to the request, and a count of 2 is refused here
  // without one.
  if (subLeaderCount >= KeTableManager::Instance().GameConstant()->GuildSubLeaderNum) {
    return KeUIUtils::DrawLineMsg(GetString(kSubLeaderCapText));
  }
  GuildMemberGradeUpdateAsync(GuildGradeType::GUILD_GRADE_SUB_LEADER);
}

void KeUIGuildMemberInfo::OnBtnGuildOut() {
  // The question below names the member, so without a record the tap ends before the box is built.
  if (!m_GuildMemberInfo) return;
  // Expelling needs a minimum of guild points; a guild that holds exactly the required number goes
  // through.
  if (KeDataManager::Instance().Guild->Point.Value() <
      KeTableManager::Instance().GameConstant()->GuildGetOutReqGuildPoint) {
    return KeUIUtils::DrawLineMsg(GetString(kFewPointsText));
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice),
                            GetString(kExpelAskText, KeUIUtils::PlayerText(m_GuildMemberInfo->member_name)),
                            EMessageBox::Ok_Cancel, Guarded([this] { GuildMemberOutAsync(); }));
}

void KeUIGuildMemberInfo::OnBtnDetailView() {
  if (m_PortraitInfo) UserProfileDetailAsync(m_PortraitInfo->user_idx);
}

Task<> KeUIGuildMemberInfo::GuildMasterUpdateAsync() {
  // This reference keeps the record alive during the wait and fixes whom the answer is about,
  // since SetGuildMember may put another record in m_GuildMemberInfo meanwhile.
  const Ref<GuildMemberProto> member = m_GuildMemberInfo;
  if (!member) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildMasterUpdateReq{.guild_idx = member->guild_idx, .change_user_idx = member->member_idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeDataManager& data = KeDataManager::Instance();
  data.UpdateGuild(res->guild_info);
  data.UpdateGuildMember(res->guild_member_info);
  KeUIUtils::DrawLineMsg(GetString(kHandedOverText));
  // The shared data and the message do not need the window, so they come before this test.
  // SetGuildMember reads the player's own grade from that data, so it has to run after the answer
  // is stored.
  if (context.IsValid()) {
    member->member_grade = GuildGradeType::GUILD_GRADE_LEADER;
    SetGuildMember(member);
  }
}

Task<> KeUIGuildMemberInfo::GuildMemberGradeUpdateAsync(GuildGradeType guildGradeType) {
  const Ref<GuildMemberProto> member = m_GuildMemberInfo;
  if (!member) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildMemberGradeUpdateReq{
                .guild_idx = member->guild_idx, .change_user_idx = member->member_idx, .grade_type = guildGradeType});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeDataManager::Instance().UpdateGuildMember(res->guild_member_info);
  // The server's record replaces the one on the card, so after a promotion the promote button
  // gives way to those for handing over and demoting.
  if (context.IsValid()) SetGuildMember(res->guild_member_info);
  KeUIUtils::DrawLineMsg(GetString(kGradeChangedText));
}

Task<> KeUIGuildMemberInfo::GuildMemberOutAsync() {
  const Ref<GuildMemberProto> member = m_GuildMemberInfo;
  if (!member) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildMemberOutReq{.guild_idx = member->guild_idx, .guild_member_idx = member->member_idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The index comes from the record held since before the wait, as the answer is read only for the
  // guild.
  KeDataManager::Instance().RemoveSimpleGuildMember(member->member_idx);
  KeDataManager::Instance().UpdateGuild(res->guild_info);
  KeUIUtils::DrawLineMsg(GetString(kExpelledText));
  if (context.IsValid()) Close();
}

Task<> KeUIGuildMemberInfo::UserProfileDetailAsync(std::int64_t lUserIdx) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, UserProfileDetailReq{lUserIdx});
  // Nothing from this answer goes into the shared data, so once the window is gone there is
  // nothing left to do.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // Read before Close, so that the detail view is opened with the window behind this card as its
  // parent, not the card being closed.
  const KeUIWindowRef parent = PrevWindow();
  Close();
  const auto detail = KeUIManager::Instance().OpenBody<KeUICharacterDetailViewMain>(
      KeDefine::UI_FRIEND_CHARACTER_DETAIL_VIEW_MAIN, parent);
  if (detail) detail->Init(*res, nullptr);
}

}  // namespace kest
