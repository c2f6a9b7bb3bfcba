/*
 * Prepares a party for the current event dungeon stage and starts its fight. Setting up the view
 * loads the stored party and then asks the server for the enemies, which fill their slots when the
 * answer comes. The enter button confirms the party, sends the start request and applies what it
 * grants. If the window is still there, a battle opens and takes over the result; if not, the
 * result is settled on the spot.
 */
#include "content/event_dungeon/event_dungeon_party_setting.h"

#include "battle/modes/event_dungeon_battle.h"
#include "battle/modes/mode_steps.h"
#include "battle/unseen_battle.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/party_data.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/shop_event/event_dungeon.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"

namespace kest {

KEST_REGISTER(KeUIEventDungeonPartySetting, KeUIBattlePartySetting) {
  KEST_FIELDS(m_goBossBG);
  KEST_HANDLERS(OnBtnEventDungeonEnter);
}

// m_isBoss is read here, so Init(bool) has to come first; a later call would leave the backdrop as
// it was.
void KeUIEventDungeonPartySetting::OnSetupView() {
  m_goBossBG->SetActive(m_isBoss);
  EventDungeonBattleInfoAsync();
}

// The stored party shows at once, before the enemies come; they join the window as it stands.
Task<> KeUIEventDungeonPartySetting::EventDungeonBattleInfoAsync() {
  Init(PartyType::PARTY_EVENT_DUNGEON);
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EventDungeonBattleInfoReq{.dungeon_stage_id = KeDataManager::Instance().EventDungeon->CurrentStageId});
  // The window may have closed during the wait, and the lines below write its members.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  m_listEnemyInfo = res->enemy_list;
  UpdateEnemyPartySlot();
}

int KeUIEventDungeonPartySetting::EnemyBattleSet() const {
  // The stage is looked up by CurrentStageId on each call; an id without a row gives 0.
  const auto stage =
      KeTableManager::Instance().EventDungeonStage()[KeDataManager::Instance().EventDungeon->CurrentStageId];
  return stage ? stage->BtlSet : 0;
}

void KeUIEventDungeonPartySetting::UpdateEnemyPartySlot() { ShowEnemies(m_listEnemyInfo, false); }

void KeUIEventDungeonPartySetting::OnBtnEventDungeonEnter() {
  ConfirmParty([this] { EventDungeonEnter(); });
}

void KeUIEventDungeonPartySetting::EventDungeonEnter() {
  // The task is not awaited, so UpdatePartyInfo runs whatever the server answers.
  EventDungeonStart(m_listPartySet);
  KeDataManager::Instance().Party->UpdatePartyInfo(m_ePartyType, m_listPartySet);
}

// The slots come by value: the coroutine keeps its own copy across the wait, even if the window
// goes.
Task<> KeUIEventDungeonPartySetting::EventDungeonStart(List<int> slots) {
  auto& data = KeDataManager::Instance();
  // Empty slots are dropped from the request, so slots of 12, 0 and 7 send 12 and 7.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EventDungeonBattleStartReq{.dungeon_stage_id = data.EventDungeon->CurrentStageId,
                                       .char_id_list = slots.Where([](int charId) { return charId > 0; })});
  if (result != KTResult::KTR_SUCCESS) co_return;

  // The gifts and items are applied before the window is checked, so they reach the user data even
  // if it has closed.
  const auto levelGifts = KeUserDataChangeset::New(res->level_item_change_list)->Apply();
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  // A window closed meanwhile shows the level at once, below.
  KeUnseenBattle::Keep(res->battle_start, changes, context.IsValid() ? data.IsLevelUp(res->level_change_list) : 0,
                       levelGifts);
  if (!context.IsValid()) {
    // No battle will end to record the progress and the experience, so they are recorded now.
    data.EventDungeon->UpdateChanges(res->event_dungeon_change_list);
    SettleLevels(res->level_change_list, levelGifts, res->age_item_change_list);
    co_return;
  }
  // Copied beforehand, so that no member of this window is read once the battle has been opened.
  const bool boss = m_isBoss;
  const auto battle = OpenModeBattle<KeUIEventDungeonBattle>(this, KeUIEventDungeonBattle::kPath, res->battle_start);
  if (!battle) co_return;
  battle->SetIsBoss(boss);
  battle->SetEventDungeonBattleResult(res, changes, levelGifts);
}

}  // namespace kest
