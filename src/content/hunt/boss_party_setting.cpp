#include "battle/party/party_setting.h"
#include "content/hunt/boss_start.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/boss.h"

namespace kest {

// The party for the boss of the stage KeDataManager::m_iBossHuntId. The request for the fight is what saves it.
class KeUIBossBattlePartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

  void OnSetupView() override {
    m_ePartyType = PartyType::PARTY_BOSS;
    InitEnemyPartySlot();
    m_bBossStage = KeDataManager::Instance().IsBossStage();
    m_goBossFrame->SetActive(m_bBossStage);
    InfoAsync();
  }

  Task<> InfoAsync() {
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(
        this, BossBattleInfoReq{.try_hunt_id = KeDataManager::Instance().m_iBossHuntId});
    if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

    Init(PartyType::PARTY_BOSS);
    m_listEnemyInfo = res->enemy_list;
    UpdateEnemyPartySlot();
  }

  void UpdateEnemyPartySlot() override { ShowEnemies(m_listEnemyInfo, BattleType::BOSS_BATTLE, m_bBossStage); }

  void OnBtnBattleStart() {
    ConfirmParty([this] { BattleStart(); });
  }

  void BattleStart() {
    KeDataManager::Instance().Party->UpdatePartyInfo(PartyType::PARTY_BOSS, m_listPartySet);
    StartBossBattleAsync(this, m_listPartySet);
  }

  Handle<Node> m_goBossFrame;
  List<Ref<EntryProto>> m_listEnemyInfo;
  bool m_bBossStage = false;
};

KEST_REGISTER(KeUIBossBattlePartySetting, KeUIBattlePartySetting) {
  KEST_FIELDS(m_goBossFrame);
  KEST_HANDLERS(OnBtnBattleStart);
}

}  // namespace kest
