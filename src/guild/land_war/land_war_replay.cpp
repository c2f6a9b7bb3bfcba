/*
 * Lists the battles of one war as numbered rows and plays a chosen one again. A row finds the open
 * window by class and passes it the battle's index; the window fetches that battle and starts it
 * in the battle window. The guild names and the attacker shown there come from the entry kept by
 * InitGuildInfo, which therefore has to run before a row is played.
 */
#include "guild/land_war/land_war_replay.h"

#include <string>

#include "assets/asset_manager.h"
#include "battle/modes/land_war_battle.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/scene/node.h"
#include "net/api_server.h"
#include "protocol/battle_guild/land_war.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUILandWarReplayCell, KeAssetUI) {
  KEST_FIELDS(m_txNum, m_txAttackName, m_txTargetName, m_goAttackWin, m_goTargetWin);
  KEST_HANDLERS(OnBtnPlayBattle);
}

// The battle must not be null, as its fields are read at once; UpdateRecordInfo leaves out null
// ones.
void KeUILandWarReplayCell::Init(int number, Ref<LandWarBattleRecordProto> info) {
  m_Info = std::move(info);
  m_txNum->SetText(std::to_string(number));
  m_txAttackName->SetText(KeUIUtils::PlayerText(m_Info->attack_member_name));
  m_txTargetName->SetText(KeUIUtils::PlayerText(m_Info->defense_member_name));
  // Whatever the attacker did not win, the defender did.
  const bool attackerWon = m_Info->battle_result == BattleResult::WIN;
  m_goAttackWin->SetActive(attackerWon);
  m_goTargetWin->SetActive(!attackerWon);
}

void KeUILandWarReplayCell::PlayBattle() {
  const auto replay = KeUIManager::Instance().FindByClass<KeUILandWarReplay>();
  if (replay && m_Info) replay->LandWarReplay(m_Info->battle_record_idx);
}

KEST_REGISTER(KeUILandWarReplay, KeUIWindow) {
  KEST_FIELDS(m_trRecordRoot, m_txAttackName, m_txTargetName);
  // A war whose attackers never won a battle has none to show.
  KEST_OPTIONAL_FIELDS(trEmpty);
}

void KeUILandWarReplay::OnStart() {
  // The rows come from the asset manager, so they are handed back to it when the window closes.
  OnCloseAsObservable().Subscribe(this, [this] { KeAssetManager::Instance().PutAssetChild(m_trRecordRoot); });
}

void KeUILandWarReplay::InitGuildInfo(ConvertLandWarRecord entry) {
  m_RecordData = std::move(entry);
  m_txAttackName->SetText(KeUIUtils::PlayerText(m_RecordData.AttackGuildName));
  m_txTargetName->SetText(KeUIUtils::PlayerText(m_RecordData.DefenseGuildName));
}

void KeUILandWarReplay::UpdateRecordInfo(const List<Ref<LandWarBattleRecordProto>>& list) {
  auto& assets = KeAssetManager::Instance();
  // Hands back the rows of an earlier call first; otherwise a second list would be added below the
  // old one.
  assets.PutAssetChild(m_trRecordRoot);
  int number = 0;
  for (const auto& battle : list) {
    if (!battle) continue;
    const auto row =
        assets.GetAsset<KeUILandWarReplayCell>(EAssetType::UI, KeUILandWarReplayCell::kPath, m_trRecordRoot);
    // The number rises only when a row is made. With a null between two battles the rows still
    // read 1 and 2, and a count of 0 afterwards means that nothing is shown.
    if (row) row->Init(++number, battle);
  }
  if (trEmpty) trEmpty->SetActive(number == 0);
}

Task<> KeUILandWarReplay::LandWarReplayAsync(std::int64_t battleRecordIdx) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, LandWarReplayReq{.battle_record_idx = battleRecordIdx});
  // A successful answer can still come without a battle, and then nothing opens.
  if (result != KTResult::KTR_SUCCESS || !res->battle_info || !context.IsValid()) co_return;
  const auto battle =
      KeUIManager::Instance().Open<KeUILandWarBattle>(KeUILandWarBattle::kPath, EUIOpenType::BattleLayer2, this);
  if (!battle) co_return;
  battle->InitLandWarInfo(m_RecordData.AttackGuildName, m_RecordData.DefenseGuildName, true,
                          m_RecordData.AttackGuildIdx);
  battle->m_BattleManager->InitBattle(res->battle_info);
}

}  // namespace kest
