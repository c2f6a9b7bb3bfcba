#include "guild/guild_reload.h"

#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNewLevel = 2000955;
constexpr int kTextGainedExp = 2000957;

// The experience from one point of the guild's growth to a later one, through the levels between.
std::int64_t ExpBetween(int fromLv, std::int64_t fromExp, int toLv, std::int64_t toExp) {
  std::int64_t gained = toExp - fromExp;
  for (int lv = fromLv; lv < toLv; ++lv) {
    if (const auto row = Tables().GuildLv()[lv]) gained += row->Exp;
  }
  return gained;
}

}  // namespace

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

Task<> KeGuildReload::FollowAndTellGrowthAsync() {
  const int fromLv = KeDataManager::Instance().Guild->Lv.Value();
  const std::int64_t fromExp = KeDataManager::Instance().Guild->Exp.Value();
  const int level = co_await FollowGrowthAsync();
  const KeGuildData& guild = *KeDataManager::Instance().Guild;
  const std::int64_t gained = ExpBetween(fromLv, fromExp, guild.Lv.Value(), guild.Exp.Value());
  if (gained <= 0) co_return;
  std::string text = GetString(kTextGainedExp, ToNumberString(gained));
  if (level > 0) text += "\n" + GetString(kTextNewLevel, level);
  KeUIUtils::DrawLineMsg(text);
}

}  // namespace kest
