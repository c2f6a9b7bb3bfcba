/*
 * Opens the guild screen only after the server has answered. DoWarmUp sends the request and
 * returns; the reply is stored and WarmedUp passes the same data on, from which DoStart tells the
 * hall which building to show.
 */
#include "app/states/main_states.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "guild/guild_reload.h"
#include "guild/hall/guild_main.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

Task<> GuildApplyInfoAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, GuildApplyInfoReq{});
  // A failed request leaves the flag as it was.
  if (result == KTResult::KTR_SUCCESS) KeDataManager::Instance().IsApplyGuild = res->apply_guild != nullptr;
}

Task<> GuildInfoAsync(CancellationToken token, KeGameStateData data) {
  const auto [result, res] =
      co_await KTApiServer::Instance().Send(kNoWindow, GuildInfoReq{}, /*skipFallbackErrorPopup=*/false, token);
  // The states may be gone once the reply arrives, so they are looked up without being created.
  const Handle<KeGameStateManager> states = KeGameStateManager::Existing();
  if (!states) co_return;
  if (result != KTResult::KTR_SUCCESS) co_return states->ChangeState(EGameState::Home);

  // Stored before the state is reported warm, since the hall draws from this data.
  KeGuildReload::Store(res);
  states->WarmedUp(EGameState::Guild, data);
  // Index 0 means no guild. This is not awaited, so the hall does not wait for the application.
  if (res->guild_idx == 0) GuildApplyInfoAsync();
}

}  // namespace

KeGameStateGuild::KeGameStateGuild() : KeGameStateTab("Guild/Guild_Main") {}

bool KeGameStateGuild::DoWarmUp(const KeGameStateData& data) {
  GuildInfoAsync(cts.Token(), data);
  return true;
}

// The building to open goes in before the hall sets itself up, whether it opens anew or again.
void KeGameStateGuild::DoStart(const KeGameStateData& data) {
  const EBuildingType* target = data.empty() ? nullptr : std::any_cast<EBuildingType>(&data[0]);
  // The hall is the window this state opened.
  const auto existing = m_uiBaseWindow.As<KeUIGuildMain>();
  // An open hall must know the building before the base class opens it again; a new one exists
  // only afterwards.
  if (existing && target) existing->m_eShortCutIndex = *target;
  KeGameStateTab::DoStart(data);
  if (const auto hall = m_uiBaseWindow.As<KeUIGuildMain>(); !existing && hall && target) {
    hall->m_eShortCutIndex = *target;
  }
}

void KeGameStateGuild::DoEnd() {
  // Cancels a request still under way, so that a late reply does not pull the player back.
  cts.Renew();
  KeGameStateTab::DoEnd();
}

}  // namespace kest
