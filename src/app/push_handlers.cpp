/*
 * Applies the server's pushes to the shared player data, then raises events, shows notices or
 * refreshes the open screen. RegisterPushHandlers ties each message id to one of the private
 * functions above it, which keep no state of their own. Handlers write the data before they raise
 * an event, so that listeners read the new values. Joining or leaving a guild also moves the guild
 * chat subscription along with the data.
 */
#include "app/push_handlers.h"

#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/explore_data.h"
#include "data/guild/land_war_data.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "guild/guild_reload.h"
#include "guild/join/guild_apply.h"
#include "home/chat/chat_manager.h"
#include "net/channel_socket.h"
#include "protocol/core/push.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/contents_open_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

// Ids in the text tables. The first text is filled with a member's name, the second with the name
// of the player who opened the raid and then the raid's name.
constexpr int kMemberLoggedInText = 2003548;
constexpr int kPartyRaidOpenedText = 2002679;

// A notice needs loaded tables, the switch for all notices not turned off, and the switch for its
// own type not turned off. UserSetting must exist by then, as it is dereferenced before the tables
// are asked about.
bool WantsNotice(NotiType type) {
  const KeUserSetting& setting = *Data().UserSetting;
  return KeTableManager::Instance().IsLoaded() && !setting.GetIsNotiOff(NotiType::All) && !setting.GetIsNotiOff(type);
}

void AnnounceGuildNews(NotiType type) { Data().Events->GuildNewsPushed.OnNext(type); }

bool IsPartyRaidOpen() { return KeContentsOpenManager::CheckContentsOpen(EContentsOpen::PartyRaid); }

void OnChatLoginRes(const NotiLoginRes&) { KeChatManager::Instance().ConnectGameChat(); }

void OnChatMessage(const ChatMessageNoti& noti) { KeChatManager::Instance().OnChatMessage(Share(noti)); }

// Whether the lobby or a tab is up, rather than the title or the loading of the main scene, whose boxes go with them.
bool IsInPlay(const Handle<KeGameStateManager>& states) {
  return states && states->CurrentState() != EGameState::Load && states->CurrentState() != EGameState::None;
}

// A guild that she had asked to join took her in, in this game or before it started: she hears of it, and the open
// guild screen becomes her guild's hall. One that lets anyone in answers her tap itself, before or after this push.
// The login may have brought the guild already, and then only the application kept on the device tells it is news.
void OnGuildJoin(const GuildJoinNoti& noti) {
  Data().IsApplyGuild = false;
  // Worked out before GuildIdx is overwritten below, or the comparison would find the two equal
  // every time. With guild 7 in the push: a kept application to 7 makes it news even if the login
  // already stored 7. Without one, and with no request under way, a stored 0 makes it news and a
  // stored 7 does not.
  const bool isNews = KeGuildApply::IsWaitingFor(noti.guild_idx) ||
                      (!KeGuildApply::IsAsking() && Data().User->GuildIdx.Value() != noti.guild_idx);
  Data().User->GuildIdx.Set(noti.guild_idx);
  KeChatManager::Instance().SubscribeChannel(ChatMessageType::GuildChat);
  // The index and the chat subscription are already up to date here; only the box and the reload
  // are left out.
  if (!isNews) return KeGuildApply::Settled();
  const auto states = KeGameStateManager::Existing();
  // The lobby tells it as it opens.
  if (!IsInPlay(states)) return KeGuildApply::Waits(noti.guild_idx);
  KeGuildApply::Settled();
  // A box, which stays while the hall that opens behind it says its own line.
  KeGuildApply::TellTakenIn();
  // Only an open guild screen needs the new guild fetched now; entering the guild state later
  // fetches it anyway.
  if (states->CurrentState() == EGameState::Guild) KeGuildReload::GuildInfoAsync();
}

void OnGuildOut(const GuildOutNoti&) {
  // The data is cleared before the guild state is entered again, so that the screen is rebuilt
  // without the old guild. Players on other screens stay where they are.
  Data().SetGuildOut();
  const auto states = KeGameStateManager::Existing();
  if (states && states->CurrentState() == EGameState::Guild) states->ChangeState(EGameState::Guild);
  KeChatManager::Instance().UnSubscribeChannel(ChatMessageType::GuildChat);
}

void OnGuildMemeberLoginNoti(const GuildMemberLoginNoti& noti) {
  if (!WantsNotice(NotiType::GuildMemberLogin)) return;
  KeUIUtils::ShowClientNotice(NotiType::GuildMemberLogin,
                              GetString(kMemberLoggedInText, KeUIUtils::PlayerText(noti.member_name)));
}

// Stores every land in the push, but the last one decides the announcement: attackers 5 and then 9
// announce only to guild 9.
void OnLandWarLand(const LandWarLandNoti& noti) {
  std::int64_t lastAttacker = 0;
  for (const auto& land : noti.land_list) {
    Data().LandWar->UpdateOrAddSpot(land);
    lastAttacker = land->attack_guild_idx;
  }
  // An empty list, or a last land without an attacker, leaves 0. That must be ruled out first, as
  // a player without a guild has index 0 too and would match.
  if (lastAttacker == 0 || lastAttacker != Data().User->GuildIdx.Value()) return;
  AnnounceGuildNews(NotiType::LandWarAttack);
}

void OnLandWarDefense(const LandWarDefenseNoti& noti) { Data().LandWar->UpdateDefender(noti); }

void OnLandWarAttackFail(const LandWarUnexpectedAttackFailNoti& noti) {
  Data().LandWar->SetAttackFail(noti.unexpected_attack_fail_type, noti.unexpected_attack_fail_at);
}

void OnExploreOpen(const ExploreOpenNoti& noti) {
  Data().GuildExploreClosed = false;
  Data().GuildExploreEndAt = noti.end_at;
  // The flag and the end time are set by now, so whoever listens to either event sees the
  // exploration as open.
  Data().Events->GuildChanged.OnNext();
  AnnounceGuildNews(NotiType::ExploreOpen);
}

void OnExplorePlay(const ExplorePlayNoti& noti) { Data().Explore->Played(noti); }

void OnGuildRaidOpenLoginNoti(const GuildRaidOpenNoti& noti) {
  Data().GuildRaidEndAt = noti.end_at;
  AnnounceGuildNews(NotiType::GuildRaidOpen);
}

void OnNoticeNoti(const NoticeNoti& noti) {
  // A push that carries no notice is ignored.
  if (noti.notice) KeUIUtils::ShowRealTimeNotice(noti.notice);
}

void OnPartyRaidOpenNoti(const PartyRaidOpenNoti& noti) {
  // WantsNotice comes first because it also makes sure that the tables are loaded, which the raid
  // lookup below relies on.
  if (!WantsNotice(NotiType::PartyRaidOpen) || !IsPartyRaidOpen()) return;
  const auto raid = KeTableManager::Instance().PartyRaid()[noti.meta_id];
  // A raid that this build's tables do not know is dropped: neither the notice nor the chat line
  // appears.
  if (!raid) return;
  const std::string message =
      GetString(kPartyRaidOpenedText, KeUIUtils::PlayerText(noti.user_name), GetString(raid->Name));
  KeUIUtils::ShowClientNotice(NotiType::PartyRaidOpen, message, noti.meta_id);
  // The same text also goes into the server chat under the name and portrait of the player who
  // opened the raid. The push brings no time, so the line is stamped as it arrives. Turning the
  // notice off also keeps this line out of the chat.
  KeChatManager::Instance().ServerChatData.AddMsg(
      Share(ChatMessageNoti{.chat_message = message,
                            .user_idx = noti.user_idx,
                            .user_name = noti.user_name,
                            .portrait_id = noti.portrait_id,
                            .server_idx = Data().SelectedServerIdx(),
                            .send_time = KeTime::ConvertToUnixTimestamp(DateTime::UtcNow())}));
}

// The notice switches are not asked here, since nothing is shown: listeners only learn that the
// list of rooms changed.
void OnPartyRaidRefreshNoti(const PartyRaidRefreshNoti&) {
  if (!KeTableManager::Instance().IsLoaded() || !IsPartyRaidOpen()) return;
  Data().Events->PartyRaidRoomsChanged.OnNext();
}

void OnShopPackageBuy(const ShopPackageBuyNoti& noti) { Data().ShopPackage->Record(*noti.shop_package_info); }

void OnShopPeriodBuy(const ShopPeriodBuyNoti& noti) { Data().ShopPeriod->Update(noti.shop_period_info); }

void OnPassPremiumBuyNoti(const PassPremiumBuyNoti& noti) { Data().ShopPass->SetPremiumPass(noti.meta_id); }

// Every purchase's VIP experience is hers as the store settles it, whatever else comes by mail.
void OnPayment(const PaymentNoti& noti) {
  // The push brings the VIP level and experience together, and the changeset applies both before
  // the messages about the gain are drawn.
  KeUserDataChangeset::New()->VipLvExp(noti.vip_lv, noti.vip_exp)->Apply()->DrawPlusDeltaMessages(true);
}

}  // namespace

// A new push needs a handler above and a line here. The pairing goes by id and not by name:
// GUILD_RAID_OPEN_NOTI_ID, for one, belongs to OnGuildRaidOpenLoginNoti.
void RegisterPushHandlers() {
  using enum ChannelServerProtocol;
  KTChannelSocket::SetHandler(NOTI_LOGIN_RES_ID, OnChatLoginRes);
  KTChannelSocket::SetHandler(CHAT_MESSAGE_NOTI_ID, OnChatMessage);
  KTChannelSocket::SetHandler(GUILD_JOIN_NOTI_ID, OnGuildJoin);
  KTChannelSocket::SetHandler(GUILD_OUT_NOTI_ID, OnGuildOut);
  KTChannelSocket::SetHandler(GUILD_MEMBER_LOGIN_NOTI_ID, OnGuildMemeberLoginNoti);
  KTChannelSocket::SetHandler(LAND_WAR_LAND_NOTI_ID, OnLandWarLand);
  KTChannelSocket::SetHandler(LAND_WAR_DEFENSE_NOTI_ID, OnLandWarDefense);
  KTChannelSocket::SetHandler(SHOP_PACKAGE_BUY_NOTI_ID, OnShopPackageBuy);
  KTChannelSocket::SetHandler(LAND_WAR_UNEXPTECTED_ATTACK_FAIL_NOTI_ID, OnLandWarAttackFail);
  KTChannelSocket::SetHandler(EXPLORE_OPEN_NOTI_ID, OnExploreOpen);
  KTChannelSocket::SetHandler(EXPLORE_PLAY_NOTI_ID, OnExplorePlay);
  KTChannelSocket::SetHandler(GUILD_RAID_OPEN_NOTI_ID, OnGuildRaidOpenLoginNoti);
  KTChannelSocket::SetHandler(NOTICE_NOTI_ID, OnNoticeNoti);
  KTChannelSocket::SetHandler(PARTY_RAID_OPEN_NOTI_ID, OnPartyRaidOpenNoti);
  KTChannelSocket::SetHandler(PARTY_RAID_REFRESH_NOTI_ID, OnPartyRaidRefreshNoti);
  KTChannelSocket::SetHandler(SHOP_PERIOD_BUY_NOTI_ID, OnShopPeriodBuy);
  KTChannelSocket::SetHandler(PASS_PREMIUM_BUY_NOTI_ID, OnPassPremiumBuyNoti);
  KTChannelSocket::SetHandler(PAYMENT_NOTI_ID, OnPayment);
}

}  // namespace kest
