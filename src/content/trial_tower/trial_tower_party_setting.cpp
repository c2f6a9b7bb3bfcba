/*
 * Shows the party window for a tower fight and starts that fight. Set-up draws the stored party
 * and asks the server for the enemies of the floor given to Init, so that Init has to come first.
 * Once the party is confirmed, the start request goes out, and its answer moves the tower's
 * progress, applies the item and guild changes and opens the battle, in that order.
 */
#include "content/trial_tower/trial_tower_party_setting.h"

#include <cstdint>

#include "battle/modes/mode_steps.h"
#include "battle/modes/trial_tower_battle.h"
#include "battle/unseen_battle.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/trial_tower.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"

namespace kest {

KEST_REGISTER(KeUITrialTowerPartySetting, KeUIBattlePartySetting) { KEST_HANDLERS(OnBtnTrialTowerEnter); }

void KeUITrialTowerPartySetting::OnSetupView() { InfoAsync(); }

// The stored party shows at once, before the enemies come; they join the window as it stands.
Task<> KeUITrialTowerPartySetting::InfoAsync() {
  KeUIBattlePartySetting::Init(PartyType::PARTY_TRIAL_TOWER);
  // The window can close while the request is out, so its fields are touched only after the
  // context check below.
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, TrialTowerBattleInfoReq{.meta_id = m_iTrialTowerID});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  // Dropping the nulls here lets UpdateEnemyPartySlot dereference each enemy without a check.
  m_listEnemyInfo = WithoutNulls(res->enemy_list);
  UpdateEnemyPartySlot();
}

int KeUITrialTowerPartySetting::EnemyBattleSet() const {
  const auto floor = KeTableManager::Instance().TrialTower()[m_iTrialTowerID];
  // A floor id without a table row gives 0.
  return floor ? floor->BtlSet : 0;
}

void KeUITrialTowerPartySetting::UpdateEnemyPartySlot() {
  InitEnemyPartySlot();
  // Summed in 64 bits, so that several large battle points cannot overflow an int.
  std::int64_t total = 0;
  for (const auto& enemy : m_listEnemyInfo) {
    const int index = m_uiEnemyPartyInfos.Count();
    AddEnemySlot()->SetEnemyChar(enemy, EnemyAction(), index, false);
    total += enemy->battle_point;
  }
  m_txTotalBattlePoint_Enemy->SetText(ToNumberString(total));
}

void KeUITrialTowerPartySetting::OnBtnTrialTowerEnter() {
  ConfirmParty([this] { Enter(); });
}

void KeUITrialTowerPartySetting::Enter() {
  // The task is not awaited, so the local party data is updated without waiting for the server to
  // accept the fight. StartAsync takes the list by value and keeps its own copy while the request
  // is out.
  StartAsync(m_listPartySet);
  KeDataManager::Instance().Party->UpdatePartyInfo(PartyType::PARTY_TRIAL_TOWER, m_listPartySet);
}

Task<> KeUITrialTowerPartySetting::StartAsync(List<int> slots) {
  auto& data = KeDataManager::Instance();
  // With 12 as the stored floor the request names 13, whatever m_iTrialTowerID holds. Empty slots
  // are left out: {101, 0, 205} is sent as {101, 205}.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, TrialTowerBattleStartReq{.meta_id = data.TrialTowerMetaID + 1,
                                     .char_id_list = slots.Where([](int charId) { return charId > 0; })});
  // Only the result is checked here. The server has already started the fight, so the progress and
  // the changes must be taken over even if the window has closed; the context matters only for
  // opening the battle.
  if (result != KTResult::KTR_SUCCESS) co_return;

  // Before the battle shows, so that the list is ready for the result.
  data.SetTrialTowerMetaID(res->meta_id);
  const auto changes = KeUserDataChangeset::New(res->item_change_list)
                           ->Add(res->guild_change_list)
                           ->Add(res->guild_member_change_list)
                           ->Apply();
  KeUnseenBattle::Keep(res->battle_start, changes);
  if (!context.IsValid()) co_return;
  const auto battle = OpenModeBattle<KeUITrialTowerBattle>(this, KeUITrialTowerBattle::kPath, res->battle_start);
  if (battle) battle->SetTrialTowerBattleResult(res, changes);
}

}  // namespace kest
