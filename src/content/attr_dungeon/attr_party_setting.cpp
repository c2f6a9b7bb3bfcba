/*
 * Prepares and starts the fight on the attribute dungeon's current stage. Opening picks the party
 * type from the current group and asks the server for the enemies; only a successful answer fills
 * the party and the enemy slots. The enter button checks the day again, passes through the party
 * confirmation and then sends the start request. The reply's changes are applied even if the
 * window has gone meanwhile, but a battle opens only from a window that is still valid.
 */
#include "content/attr_dungeon/attr_party_setting.h"

#include "battle/modes/attr_battle.h"
#include "battle/modes/mode_steps.h"
#include "battle/unseen_battle.h"
#include "content/attr_dungeon/attr_dungeon_windows.h"
#include "content/attr_dungeon/day_rules.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/party_data.h"
#include "data/content/day_dungeon_data.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/day_dungeon.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextDayClosed = 2003900;

}  // namespace

KEST_REGISTER(KeUIAttrDungeonPartySetting, KeUIBattlePartySetting) { KEST_HANDLERS(OnBtnAttrDungeonEnter); }

PartyType KeUIAttrDungeonPartySetting::PartyOfDay(int grpId) {
  if (grpId < 1 || grpId > 7) return PartyType::PARTY_NONE;
  // Group 1 gives PARTY_DAY_DUNGEON_MON itself and group 3 the value two after it, so the seven
  // day parties must stay consecutive in the enum, in weekday order.
  return static_cast<PartyType>(static_cast<int>(PartyType::PARTY_DAY_DUNGEON_MON) + grpId - 1);
}

void KeUIAttrDungeonPartySetting::OnSetupView() {
  m_ePartyType = PartyOfDay(KeDataManager::Instance().DayDungeon->CurrentGrpId);
  InitEnemyPartySlot();
  InfoAsync();
}

Task<> KeUIAttrDungeonPartySetting::InfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, DayDungeonBattleInfoReq{.meta_id = KeDataManager::Instance().DayDungeon->CurrentStageId});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  m_listEnemyInfo = res->enemy_list;
  Init(m_ePartyType);
  UpdateEnemyPartySlot();
}

int KeUIAttrDungeonPartySetting::EnemyBattleSet() const {
  const auto stage = KeTableManager::Instance().DayDungeonStage()[KeDataManager::Instance().DayDungeon->CurrentStageId];
  return stage ? stage->BtlSet : 0;
}

void KeUIAttrDungeonPartySetting::UpdateEnemyPartySlot() { ShowEnemies(m_listEnemyInfo, false); }

void KeUIAttrDungeonPartySetting::OnBtnAttrDungeonEnter() {
  // Tested at the press, since the day can end while the party is being arranged.
  if (!AttrDungeon::IsOpen(tryDayType)) {
    KeUIUtils::DrawLineMsg(GetString(kTextDayClosed));
    Close();
    if (onDayClosed) onDayClosed();
    return;
  }
  ConfirmParty([this] { Enter(); });
}

void KeUIAttrDungeonPartySetting::Enter() {
  // StartAsync takes the slots by value, so later changes to m_listPartySet do not reach a request
  // already on its way.
  StartAsync(m_listPartySet);
  KeDataManager::Instance().Party->UpdatePartyInfo(m_ePartyType, m_listPartySet);
}

Task<> KeUIAttrDungeonPartySetting::StartAsync(List<int> slots) {
  auto& data = KeDataManager::Instance();
  // Slots holding 0 or less are empty and are left out: {12, 0, 7} is sent as {12, 7}.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, DayDungeonStartReq{.meta_id = data.DayDungeon->CurrentStageId,
                               .char_id_list = slots.Where([](int charId) { return charId > 0; })});
  if (result != KTResult::KTR_SUCCESS) co_return;

  const auto changes = KeUserDataChangeset::New(res->item_change_list)
                           ->Add(res->guild_change_list)
                           ->Add(res->guild_member_change_list)
                           ->Apply();
  // Kept before the window is checked, so the battle is on record even when no window can show it.
  KeUnseenBattle::Keep(res->battle_start, changes, data.IsLevelUp(res->level_change_list));
  if (context.IsValid()) {
    const auto battle = OpenModeBattle<KeUIAttrBattle>(this, KeUIAttrBattle::kPath, res->battle_start);
    if (battle) battle->SetAttrBattleResult(res, changes);
  } else {
    // No battle will end to record the progress, so it is recorded now.
    data.DayDungeon->UpdateChanges(res->day_dungeon_change_list);
  }
  data.SetShopTriggerList(res->shop_trigger_change_list);
  data.SetBattleResult(res);
}

}  // namespace kest
