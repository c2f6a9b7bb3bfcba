/*
 * Fills the guild cards and rows of the join screens and reacts to taps on them. A card shows one
 * guild in full, and opens its info popup or, with its cancel button showing, withdraws her
 * application. A row serves three uses, a recommended guild, a ranking entry and her own guild's
 * place, and isJoinItem tells the first from the other two. Since a cell can be filled again with
 * something else, each fill has to reset what an earlier use left behind: the leader's icon, the
 * tap, the caption and the rank.
 */
#include "guild/join/guild_join_item.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "guild/hall/guild_main.h"
#include "guild/join/guild_apply.h"
#include "guild/join/guild_info.h"
#include "guild/join/guild_join.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "tables/client/text.h"
#include "ui/utils/display.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kPairText = 2000132;
constexpr int kCountOfText = 2000406;
constexpr int kGuildNumberText = 2000808;
constexpr int kAutoJoinText = 2000609;
constexpr int kChosenJoinText = 2000610;
constexpr int kLeastBattlePointText = 2000687;
// How to join, then what power it asks: two phrases, set apart as such rather than as a count's "/".
constexpr int kJoinRuleText = 2000611;
constexpr int kAnyBattlePointText = 2000688;
constexpr int kCancelAskText = 2000685;
constexpr int kDoneText = 2000697;
constexpr int kRankBadgeText = 9190068;  // the rank-mark text id is also the VIP level bar's
// Places 1 to 3 have a mark each, and the mark at index 3 stands for every place below them.
constexpr int kLowerPlaces = 3;

Handle<KeUISIconUser> NewLeaderIcon(Handle<KeUISIconUser> old, Handle<Node> parent, int portraitId,
                                    std::int64_t leaderIdx) {
  // The old icon goes back before a new one is taken, otherwise refilled cells would gather icons.
  // The caller must keep the returned handle, or the next fill has nothing to give back.
  if (old) old->PutAsset();
  const auto icon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, parent);
  if (icon) icon->SetIconUser(portraitId, leaderIdx, true);
  return icon;
}

void OpenGuildInfo(const Ref<GuildProto>& guild) {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGuildInfo>(KeDefine::UI_GUILD_INFO);
  if (popup) popup->Init(guild);
}

}  // namespace

KEST_REGISTER(KeUISGuildJoinItem, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_goCancelButton, m_txGuildName, m_txGuildId, m_txReaderName, m_txGuildLv,
              m_txGulidMembarCnt, m_txGulidConcept, m_txGulidJoinRule, m_txGulidIntroduce);
  KEST_HANDLERS(OnBtnGuildApply, OnBtnGuildApplyCancel);
}

// The guild must not be null, since SetGuild reads it without a test.
void KeUISGuildJoinItem::SetGuildJoinItem(Ref<GuildProto> guild) {
  m_GuildInfo = std::move(guild);
  SetGuild();
}

void KeUISGuildJoinItem::ShowCancelButton(bool show) { SetActiveIfAny(m_goCancelButton, show); }

void KeUISGuildJoinItem::SetGuild() {
  const GuildProto& guild = *m_GuildInfo;
  m_uiCharIcon = NewLeaderIcon(m_uiCharIcon, m_trIconChar, guild.guild_leader_portrait_id, guild.guild_leader_idx);
  m_txGuildName->SetText(KeUIUtils::PlayerText(guild.guild_name));
  m_txGuildId->SetText(std::to_string(guild.guild_idx));
  m_txReaderName->SetText(KeUIUtils::PlayerText(guild.guild_leader_name));
  m_txGuildLv->SetText(std::to_string(guild.guild_lv));
  m_txGulidMembarCnt->SetText(GetString(kPairText, guild.member_cnt, guild.max_member_cnt));
  KeUIUtils::TextGuildConcept(guild.concept_, m_txGulidConcept);
  const std::string join = GetString(guild.auto_join ? kAutoJoinText : kChosenJoinText);
  // The flag decides, not the number: a limit of 5000 with the flag off still reads as open to any
  // battle point.
  const std::string battlePoint = guild.is_cond_battle_point
                                      ? GetString(kLeastBattlePointText, ToNumberString(guild.cond_battle_point))
                                      : GetString(kAnyBattlePointText);
  m_txGulidJoinRule->SetText(GetString(kJoinRuleText, join, battlePoint));
  m_txGulidIntroduce->SetText(KeUIUtils::PlayerText(guild.introduce));
}

// Her own application is withdrawn, not opened.
void KeUISGuildJoinItem::OnBtnGuildApply() {
  if (m_goCancelButton && m_goCancelButton->IsActive()) return;
  if (m_GuildInfo) OpenGuildInfo(m_GuildInfo);
}

void KeUISGuildJoinItem::OnBtnGuildApplyCancel() {
  if (!m_GuildInfo) return;
  // Copied now, so that the answer to the box withdraws the application she was asked about, even
  // if the cell shows another guild by then.
  const std::int64_t guildIdx = m_GuildInfo->guild_idx;
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kCancelAskText), EMessageBox::Ok_Cancel,
                            Guarded([this, guildIdx] { GuildApplyCancelAsync(guildIdx); }));
}

Task<> KeUISGuildJoinItem::GuildApplyCancelAsync(std::int64_t guildIdx) {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(window, GuildApplyCancelReq{.guild_idx = guildIdx});
  // A guild that is gone has no application left either.
  if (result != KTResult::KTR_SUCCESS && result != KTResult::KTR_GUILD_DATA_EMPTY) co_return;
  // Both records of the application are dropped before the window is checked, because they outlive
  // this cell. Left behind, the flag would turn away her next application.
  KeDataManager::Instance().IsApplyGuild = false;
  KeGuildApply::Settled();
  if (context.IsValid()) {
    // Init comes before the hall's refresh: it hides the member list, and with that hidden
    // SetGuildJoin does not ask again for the application just withdrawn.
    if (const auto join = GetNode()->GetInParents<KeUISGuildJoin>()) join->Init();
    // The cell lies in the guild hall's list or in a guild's card.
    if (const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey())) hall->Refresh();
    if (const auto card = GetNode()->GetInParents<KeUIGuildInfo>(KeUIGuildInfo::PartKey())) card->Refresh();
  }
  KeUIUtils::DrawLineMsg(GetString(kDoneText));
}

KEST_REGISTER(KeUISGuildRankItem, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txGuildName, m_txGuildId, m_txReaderName, m_txGuildLv, m_txGulidMembarCnt,
              m_txGulidConcept, m_txGuildRank);
  // Not every layout has these parts, so code that uses them must cope without: ShowCaption
  // returns early, and SetRank skips the badge and the marks.
  KEST_OPTIONAL_FIELDS(m_txGuildRankIcon, m_goGuildInfoText, m_goMine, m_goRankIcon);
  KEST_HANDLERS(OnBtnGuildApply);
}

void KeUISGuildRankItem::SetLeader(int portraitId, std::int64_t leaderIdx) {
  m_uiCharIcon = NewLeaderIcon(m_uiCharIcon, m_trIconChar, portraitId, leaderIdx);
}

// The two captions exclude each other: "Desc" goes with the guild's concept, "Desc2" with a score
// in the same text field.
void KeUISGuildRankItem::ShowCaption(bool isScore) {
  if (!m_goGuildInfoText) return;
  if (const auto desc = m_goGuildInfoText->Find("Desc")) desc->SetActive(!isScore);
  if (const auto desc2 = m_goGuildInfoText->Find("Desc2")) desc2->SetActive(isScore);
}

void KeUISGuildRankItem::ShowMine(std::int64_t guildIdx) {
  KeUIUtils::ShowOwnFrame(m_goMine, guildIdx, KeDataManager::Instance().User->GuildIdx.Value());
}

// Reads isJoinItem, so each fill sets that field first; the other way round, a reused cell would
// keep the tap of its last use.
void KeUISGuildRankItem::SetPressable() {
  const bool opens = isJoinItem && !KeDataManager::Instance().User->IsGuildMember();
  if (const auto button = Get<Button>()) button->SetEnabled(opens);
}

void KeUISGuildRankItem::SetMyGuildRank(int rank, int score) {
  // Her own guild comes from the shared guild data, so the row keeps no ranking entry from an
  // earlier fill.
  m_RankGuildInfo = nullptr;
  isJoinItem = false;
  SetPressable();
  const KeGuildData& guild = *KeDataManager::Instance().Guild;
  ShowMine(guild.Idx.Value());
  SetLeader(guild.LeaderPortraitId.Value(), 0);
  m_txGuildName->SetText(KeUIUtils::PlayerText(guild.Name.Value()));
  if (m_txGuildId) m_txGuildId->SetText(GetString(kGuildNumberText, std::to_string(guild.Idx.Value())));
  m_txReaderName->SetText(KeUIUtils::PlayerText(guild.LeaderName.Value()));
  m_txGuildLv->SetText(std::to_string(guild.Lv.Value()));
  m_txGulidMembarCnt->SetText(GetString(kCountOfText, guild.MemberCount.Value(), guild.MaxMemberCount.Value()));
  SetRank(rank);
  // One text field holds either value: a score of 0 shows the concept, a score of 1250 shows the
  // number. The caption below uses the same boundary, as a whole number under 1 is never above 0.
  if (score < 1) {
    KeUIUtils::TextGuildConcept(guild.Concept.Value(), m_txGulidConcept);
  } else {
    m_txGulidConcept->SetText(ToNumberString(score));
  }
  ShowCaption(score > 0);
}

void KeUISGuildRankItem::SetGuildRank(Ref<GuildRankingProto> row, bool /*isGuildWar*/) {
  m_RankGuildInfo = std::move(row);
  // A cell may have been a recommended guild before and still hold that guild; clearing this keeps
  // a tap from opening it.
  isJoinItem = false;
  SetPressable();
  const GuildRankingProto& entry = *m_RankGuildInfo;
  ShowMine(entry.guild_idx);
  SetLeader(entry.guild_leader_portrait_id, 0);
  m_txGuildName->SetText(KeUIUtils::PlayerText(entry.guild_name));
  if (m_txGuildId) m_txGuildId->SetText(GetString(kGuildNumberText, std::to_string(entry.guild_idx)));
  m_txReaderName->SetText(KeUIUtils::PlayerText(entry.guild_leader_name));
  m_txGuildLv->SetText(std::to_string(entry.guild_lv));
  m_txGulidMembarCnt->SetText(GetString(kCountOfText, entry.member_cnt, entry.max_member_cnt));
  KeUIUtils::TextGuildConcept(entry.concept_, m_txGulidConcept);
  SetRank(entry.rank);
  ShowCaption(false);
}

void KeUISGuildRankItem::SetGuildJoinItem(Ref<GuildProto> guild) {
  // Like the card, the row needs a guild that is not null, and keeps it for the popup that a tap
  // opens.
  m_GuildInfo = std::move(guild);
  isJoinItem = true;
  SetPressable();
  const GuildProto& entry = *m_GuildInfo;
  ShowMine(entry.guild_idx);
  SetLeader(entry.guild_leader_portrait_id, entry.guild_leader_idx);
  m_txGuildName->SetText(KeUIUtils::PlayerText(entry.guild_name));
  if (m_txGuildId) m_txGuildId->SetText(GetString(kGuildNumberText, std::to_string(entry.guild_idx)));
  m_txReaderName->SetText(KeUIUtils::PlayerText(entry.guild_leader_name));
  m_txGuildLv->SetText(std::to_string(entry.guild_lv));
  m_txGulidMembarCnt->SetText(GetString(kPairText, entry.member_cnt, entry.max_member_cnt));
  KeUIUtils::TextGuildConcept(entry.concept_, m_txGulidConcept);
  ShowCaption(false);
  // A recommended guild has no place: its row begins with the leader.
  SetActiveIfAny(GetNode()->Find("Rank"), false);
}

// Switches the "Rank" node on again, because SetGuildJoinItem hides it and the same cell may be
// used for both.
void KeUISGuildRankItem::SetRank(int rank) {
  SetActiveIfAny(GetNode()->Find("Rank"), true);
  m_txGuildRank->SetText(std::to_string(rank));
  if (m_txGuildRankIcon) m_txGuildRankIcon->SetText(GetString(kRankBadgeText, rank));
  // The marks need four nodes; with three or fewer they are left as they are, and the rank shows
  // as text alone.
  if (m_goRankIcon.Count() <= kLowerPlaces) return;
  for (int i = 0; i <= kLowerPlaces; ++i) {
    // Rank 2 lights index 1, rank 7 lights index 3, and a rank of 0 or less lights none, so at
    // most one mark shows.
    const bool shown = rank > 0 && (i < kLowerPlaces ? rank == i + 1 : rank > kLowerPlaces);
    SetActiveIfAny(m_goRankIcon[i], shown);
  }
}

void KeUISGuildRankItem::OnBtnGuildApply() {
  // Membership is asked again at the tap: the button was set when the row was filled, and she may
  // have been taken into a guild since.
  if (!isJoinItem || !m_GuildInfo || KeDataManager::Instance().User->IsGuildMember()) return;
  OpenGuildInfo(m_GuildInfo);
}

}  // namespace kest
