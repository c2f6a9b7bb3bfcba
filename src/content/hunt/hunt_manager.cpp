/*
 * Starts boss tries and collects the idle reward. A try runs from the choice of stage through the
 * ticket check to the party check, with the ticket refill in between when a retry lacks a ticket.
 * A collect waits for the server, applies the answer to the player's data, and then opens the
 * report and, if due, the level-up notice.
 */
#include "content/hunt/hunt_manager.h"

#include "content/hunt/auto_battle_report.h"
#include "content/hunt/boss_start.h"
#include "content/hunt/boss_ticket_refill.h"
#include "core/config/config.h"
#include "core/define/asset_paths.h"
#include "core/singleton_making.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "home/rewards/level_up.h"
#include "net/api_server.h"
#include "protocol/battle_guild/hunt.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/balance.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

// Serves only as the key for WindowOf, so a declaration is enough.
class KeUIMainBattle;

KEST_SINGLETON(KeHuntManager);

KeUIWindowRef KeHuntManager::Hunt() { return KeUIManager::Instance().WindowOf<KeUIMainBattle>(); }

void KeHuntManager::TryBoss(int huntId) {
  // Decided before 0 is replaced, so a try at the stage being hunted by way of 0 does not count as
  // a retry. With 12 as the cleared id, 12 is a retry and 13 is not.
  const bool isRetry = huntId != 0 && Data().User->ClearHuntId.Value() >= huntId;
  if (huntId == 0) huntId = KeDataManager::ClearHuntID();
  const auto stage = Tables().Hunt()[huntId];
  if (!stage) return;
  // Tickets are checked only for a retry of a stage with BossRetry set; other tries go straight to
  // the party check.
  if (!isRetry || !stage->BossRetry || KeUIUtils::ReqCheckUserBossTicket()) return PartyCheck(huntId);
  KeUISHuntBossTicketRefill::Show(Hunt(), Guarded([this, huntId] { PartyCheck(huntId); }));
}

// The hunt is a root, so a fight of the main character alone has no window below it.
void KeHuntManager::PartyCheck(int huntId) const { CheckBossParty(Hunt(), {}, huntId); }

Task<> KeHuntManager::CollectRewardAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, HuntRewardReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeUIManager& ui = KeUIManager::Instance();
  const auto levelChangeset = KeUserDataChangeset::New(res->level_item_change_list)->Apply();
  const auto changeset = KeUserDataChangeset::New(res->item_change_list)->Apply();
  Data().UpdateLv(res->level_change_list);
  Data().SetShopTriggerList(res->shop_trigger_change_list);
  ui.OpenPopup<KeUIAutoBattleReport>(KeDefine::UI_AUTO_BATTLE_REWARD)->Init(*res, *changeset);
  Data().User->LastHuntRewardAt.Set(KeTime::ConvertToLocalTime(static_cast<double>(res->last_hunt_reward_at)));
  KeUIUtils::ShowTriggerShop();

  const int newLv = Data().IsLevelUp(res->level_change_list);
  // Applied before the return below, so these items count even when no notice follows.
  const auto ageChangeset = KeUserDataChangeset::New(res->age_item_change_list)->Apply();
  if (newLv == 0 || KeTutorialManager::Instance().IsPlaying()) co_return;
  ui.OpenNotice<KeUILevelUp>(KeDefine::UI_CHAR_LEVELUP)
      ->Init(newLv, res->level_change_list, levelChangeset, ageChangeset);
}

void KeHuntManager::SeeStageCleared() {
  // Set ahead of the early returns, so the short wait also applies when the stage does not lead
  // home. The lookup below uses the cleared stage, not the one hunted next.
  stageClearSeen = true;
  const auto stage = Tables().Hunt()[Data().User->ClearHuntId.Value()];
  if (!stage || !stage->IsGotoHome || KeConfigManager::Current().TutorialOff) return;
  Hunt().Close();
  KeGameStateManager::Instance().ChangeState(EGameState::Home);
}

}  // namespace kest
