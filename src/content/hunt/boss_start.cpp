/*
 * Starts a fight against a hunt stage's boss. CheckBossParty chooses the route: straight into the
 * fight with the main character, or through the party setting, which comes back by
 * StartBossBattleAsync. Both end in FightAsync, which sends the request, applies the changes,
 * keeps the result and opens the battle. A null partySetting is what marks the direct route there.
 */
#include "content/hunt/boss_start.h"

#include "battle/modes/boss_battle.h"
#include "battle/unseen_battle.h"
#include "content/hunt/boss_party_setting.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "net/api_server.h"
#include "protocol/battle_guild/boss.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// From the party setting, which closes; or from a window that stays, with the main character alone.
Task<> FightAsync(KeUIWindowRef sender, KeUIWindowRef parent, int huntId, List<int> charIds,
                  Handle<KeUIWindow> partySetting) {
  auto& data = KeDataManager::Instance();
  // Noted before the wait: the handle may no longer hold once the window is gone, but the route
  // must still be known.
  const bool isPartySetting = bool(partySetting);
  // Copied before the request, so it holds the cleared stage as it was before this fight.
  data.User->CachedClearHuntId.Set(data.User->ClearHuntId.Value());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      sender, BossBattleStartReq{.try_hunt_id = huntId, .char_id_list = std::move(charIds)});
  if (result != KTResult::KTR_SUCCESS) co_return;

  const auto levelChanges = KeUserDataChangeset::New(res->level_item_change_list)->Apply();
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  data.SetBossBattleResult(res);
  // Kept before the return below, so the result is on record even when no battle opens.
  KeUnseenBattle::Keep(res->battle_start, changes, data.IsLevelUp(res->level_change_list), levelChanges);
  if (isPartySetting) data.SetShopTriggerList(res->shop_trigger_change_list);
  // A party setting closed during the wait opens no battle. The direct route goes on, as it has no
  // party setting to replace.
  if (isPartySetting && !context.IsValid()) co_return;

  if (isPartySetting) sender.Close();
  const auto battle =
      KeUIManager::Instance().Open<KeUIBossBattle>("Battle/BossBattle_Main", EUIOpenType::BattleLayer2, parent);
  battle->m_BattleManager->InitBattle(res->battle_start);
  battle->SetBossBattleResult(res, changes, levelChanges);
}

}  // namespace

void CheckBossParty(KeUIWindowRef opener, KeUIWindowRef battleParent, int huntId) {
  auto& data = KeDataManager::Instance();
  if (data.SubChars.empty()) return void(FightAsync(opener, battleParent, huntId, {data.MainChar->CharId}, nullptr));
  constexpr char kPartySetting[] = "Battle/BossBattle_PartySetting";
  if (!KeUIUtils::RequireScreen(kPartySetting)) return;
  if (const auto setting = KeUIManager::Instance().OpenBody<KeUIBossBattlePartySetting>(kPartySetting, opener))
    setting->InitStage(huntId);
}

Task<> StartBossBattleAsync(Handle<KeUIWindow> partySetting, int huntId, List<int> slots) {
  // Read now, because FightAsync closes the party setting before it opens the battle above this
  // parent.
  const KeUIWindowRef parent = partySetting ? partySetting->PrevWindow() : KeUIWindowRef();
  return FightAsync(partySetting, parent, huntId, slots.Where([](int charId) { return charId > 0; }), partySetting);
}

}  // namespace kest
