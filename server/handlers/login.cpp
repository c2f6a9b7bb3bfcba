#include "protocol/core/login.h"

#include "protocol/battle_guild/story.h"
#include "protocol/core/home.h"
#include "server/handler.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/rewards.h"
#include "server/server_rules/schedules.h"

// The user login, and what every client asks for right after it.
namespace kest::server {
namespace {

void SetLandWarRound(const Call& call, UserLoginRes& res) {
  const LandWarRound round = LandWarRoundAt(call, call.now);
  res.land_war_current_round_type = round.type;
  res.land_war_current_round_time = round.end;
}

}  // namespace

KEST_HANDLE(UserLoginReq) {
  if (!call.IsToday(call.account.last_login_at)) call.Raise(Progress{AchieveMissionType::AMT_LOGIN_COUNT});
  call.account.last_login_at = call.now;
  RefreshCharacters(call);

  // The fields that both records have.
  res = *records::Decode<UserLoginRes>(records::Encode(call.account));
  call.account.notice = nullptr;
  res.main_char_info = MainChar(call);
  res.current_server_time = call.now;
  res.server_time_zone = call.constants.BaseTimeZone;
  res.party_raid_base_at = res.pvp_base_at = StartOfSchedules(call);
  SetLandWarRound(call, res);
}

KEST_ON(NewDay) {
  call.user.today_guild_login_reward = false;
  call.account.user_alba->alba_ad_watch_count = 0;
  for (const auto& stage : call.account.day_dungeon_stage_list) stage->win_count = 0;
}

// Features set their marks and add their events with KEST_AFTER.
KEST_HANDLE(HomeInfoReq) {
  // The mark says what the box will show, and until when.
  res.new_mark_info = Share(NewMarkProto{});
  for (const Ref<MailProto>& mail : call.account.mail_list) {
    if (!IsInMailbox(call, *mail)) continue;
    res.new_mark_info->is_mail = true;
    res.new_mark_info->mail_until = std::max(res.new_mark_info->mail_until, mail->expire_at);
  }
}

KEST_HANDLE(StoryModeInfoReq) {
  res.story_mode_list = call.account.story_mode_list;
  res.relation_story_meta_id_list = call.account.relation_story_list;
}

}  // namespace kest::server
