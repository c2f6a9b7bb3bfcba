/*
 * Brings the player's copy of her guild up to date from the server and works out what the guild
 * gained meanwhile. Store applies a full answer to user, members, schedules and guild;
 * GuildInfoAsync asks for one and passes it there. FollowGrowthAsync sends the same request but
 * applies the guild record alone, and compares level and experience before and after. Its result
 * goes to NewLevelText or TellGrowth, which put it into words.
 */
#include "guild/guild_reload.h"

#include <algorithm>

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
  // Experience starts again at each level, so the full Exp of every level left behind is added.
  // From level 3 with 80 to level 5 with 10, where levels 3 and 4 take 100 and 150: 10 - 80 + 100
  // + 150 = 180.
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

Task<KeGuildReload::Growth> KeGuildReload::FollowGrowthAsync() {
  const KeGuildData& guild = *KeDataManager::Instance().Guild;
  // Level and experience are copied out before the wait, because the update below overwrites them.
  const int fromLv = guild.Lv.Value();
  const std::int64_t fromExp = guild.Exp.Value();
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, GuildInfoReq{});
  // An empty Growth makes TellGrowth say nothing, so callers need no check for failure.
  if (result != KTResult::KTR_SUCCESS || !res->guild_info) co_return Growth{};
  KeDataManager::Instance().UpdateGuild(res->guild_info);
  const KeGuildData& grown = *KeDataManager::Instance().Guild;
  // A fall in experience counts as no gain: from 50 to 30 on the same level gives 0, not -20.
  co_return Growth{.exp = std::max<std::int64_t>(0, ExpBetween(fromLv, fromExp, grown.Lv.Value(), grown.Exp.Value())),
                   .newLevel = grown.Lv.Value() > fromLv ? grown.Lv.Value() : 0};
}

std::string KeGuildReload::NewLevelText(const Growth& growth) {
  return growth.newLevel > 0 ? GetString(kTextNewLevel, growth.newLevel) : std::string();
}

void KeGuildReload::TellGrowth(const Growth& growth, bool isExpShown) {
  std::string text = isExpShown || growth.exp <= 0 ? "" : GetString(kTextGainedExp, ToNumberString(growth.exp));
  // The line break goes in only when the experience text stands before it.
  if (growth.newLevel > 0) text += (text.empty() ? "" : "\n") + NewLevelText(growth);
  if (!text.empty()) KeUIUtils::DrawLineMsg(text);
}

}  // namespace kest
