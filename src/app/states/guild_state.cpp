#include "app/states/main_states.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "guild/guild_reload.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"

namespace kest {
namespace {

Task<> GuildApplyInfoAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(GuildApplyInfoReq{});
  if (result == KTResult::KTR_SUCCESS) KeDataManager::Instance().IsApplyGuild = res->apply_guild != nullptr;
}

Task<> GuildInfoAsync(CancellationToken token, KeGameStateData data) {
  const auto [result, res] =
      co_await KTApiServer::Instance().Send(GuildInfoReq{}, /*skipFallbackErrorPopup=*/false, token);
  const Handle<KeGameStateManager> states = KeGameStateManager::Existing();
  if (!states) co_return;
  if (result != KTResult::KTR_SUCCESS) co_return states->ChangeState(EGameState::Home);

  KeGuildReload::Store(res);
  states->WarmedUp(EGameState::Guild, data);
  if (res->guild_idx == 0) GuildApplyInfoAsync();
}

}  // namespace

KeGameStateGuild::KeGameStateGuild() : KeGameStateTab("Guild/Guild_Main") {}

bool KeGameStateGuild::DoWarmUp(const KeGameStateData& data) {
  GuildInfoAsync(cts.Token(), data);
  return true;
}

void KeGameStateGuild::DoStart(const KeGameStateData& data) {
  // TODO(KeUIGuildMain): m_eShortCutIndex from data[0], if any: before the window is shown again, after a first open.
  KeGameStateTab::DoStart(data);
}

void KeGameStateGuild::DoEnd() {
  cts.Renew();
  KeGameStateTab::DoEnd();
}

}  // namespace kest
