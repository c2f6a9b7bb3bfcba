/*
 * Prepares the party for a hunt stage's boss. The stage id given to InitStage drives everything:
 * the enemy slots, the boss frame, the request for the enemies and the fight itself. The stored
 * party is loaded only once the server has answered, and a confirmed party goes to
 * StartBossBattleAsync.
 */
#include "content/hunt/boss_party_setting.h"

#include "content/hunt/boss_start.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/boss.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"

namespace kest {

// InitStage must have run by now, or the request goes out with stage 0.
void KeUIBossBattlePartySetting::OnSetupView() {
  m_ePartyType = PartyType::PARTY_BOSS;
  InitEnemyPartySlot();
  // Set before the request, because UpdateEnemyPartySlot passes it on when the enemies arrive.
  m_bBossStage = KeDataManager::IsBossStage(m_iHuntId);
  m_goBossFrame->SetActive(m_bBossStage);
  InfoAsync();
}

Task<> KeUIBossBattlePartySetting::InfoAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, BossBattleInfoReq{.try_hunt_id = m_iHuntId});
  // After a failure or a closed window, neither the party nor the enemies are filled in.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  Init(PartyType::PARTY_BOSS);
  m_listEnemyInfo = res->enemy_list;
  UpdateEnemyPartySlot();
}

int KeUIBossBattlePartySetting::EnemyBattleSet() const {
  const auto stage = KeTableManager::Instance().Hunt()[m_iHuntId];
  return stage ? stage->BtlSetBoss : 0;
}

void KeUIBossBattlePartySetting::UpdateEnemyPartySlot() { ShowEnemies(m_listEnemyInfo, m_bBossStage); }

void KeUIBossBattlePartySetting::OnBtnBattleStart() {
  ConfirmParty([this] { BattleStart(); });
}

void KeUIBossBattlePartySetting::BattleStart() {
  // Recorded before the fight is asked for, so it does not depend on the answer.
  KeDataManager::Instance().Party->UpdatePartyInfo(PartyType::PARTY_BOSS, m_listPartySet);
  StartBossBattleAsync(this, m_iHuntId, m_listPartySet);
}

KEST_REGISTER(KeUIBossBattlePartySetting, KeUIBattlePartySetting) {
  KEST_FIELDS(m_goBossFrame);
  KEST_HANDLERS(OnBtnBattleStart);
}

}  // namespace kest
