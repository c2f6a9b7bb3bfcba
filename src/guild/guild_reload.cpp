#include "guild/guild_reload.h"

#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {}  // namespace

void KeGuildReload::Store(const Ref<GuildInfoRes>& res) {
  KeDataManager& data = KeDataManager::Instance();
  data.User->GuildGrade.Set(res->member_grade);
  data.User->TodayGuildLoginRewarded.Set(res->today_guild_login_reward);
  data.User->LastGuildLeaveAt.Set(KeTime::ConvertToLocalTime(res->guild_leave_date));
  data.User->SetLastGuildWarWinRoundType(res->last_guild_war_win_round_type);
  data.User->SetLastGuildLandWarGrade(res->last_land_war_grade);
  data.UpdateSimpleGuildMember(res->member_list);
  data.UpdateGuildSchedule(res);
  // Last, since it tells the windows that show her guild, which then find all of it.
  data.UpdateGuild(res->guild_info);
  data.User->GuildIdx.Set(res->guild_idx);
}

Task<> KeGuildReload::GuildInfoAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, GuildInfoReq{});
  if (result != KTResult::KTR_SUCCESS) {
    if (const auto states = KeGameStateManager::Existing()) states->ChangeState(EGameState::Home);
    co_return;
  }
  Store(res);
}

}  // namespace kest

namespace kest {

Task<int> KeGuildReload::FollowGrowthAsync() {
  const int before = KeDataManager::Instance().Guild->Lv.Value();
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, GuildInfoReq{});
  if (result != KTResult::KTR_SUCCESS || !res->guild_info) co_return 0;
  KeDataManager::Instance().UpdateGuild(res->guild_info);
  const int after = KeDataManager::Instance().Guild->Lv.Value();
  co_return after > before ? after : 0;
}

}  // namespace kest
