/*
 * Plays an arena battle or its replay in one window. InitPvpInfo starts each use by storing the
 * replay's verdict and clearing the earlier answer, change set and enemy, so their setters must be
 * called after it. At the end a replay shows the stored verdict, while a fresh battle shows the
 * server's answer and needs that answer to show anything.
 */
#include "battle/modes/pvp_battle.h"

#include "battle/modes/mode_steps.h"
#include "battle/result/battle_result.h"
#include "content/arena/pvp_main.h"
#include "core/define/asset_paths.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/arena.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// The arena always offers the skip. Its stage info is only the turn limit, since the names take the title.
class KePvpBattleStateReady : public KeBattleStateReady {
  bool OffersSkip() const override { return true; }
};

class KePvpBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIPvpBattle>();
    const auto close = window->Guarded([window] { window->Close(); });
    if (window->isReplay()) {
      // A replay keeps its fighters on the field until the window closes.
      KeUIBattleResult::Show(KeDefine::UI_PVP_RESULT)
          ->InitPvp(m_BattleManager, nullptr, nullptr, window->GetReplayWin(), window->IsReplayAttacter())
          ->SetCloseAction(close);
      return;
    }
    // Also keeps LogResult below from reading through a null answer.
    if (!window->PvPResultData) return window->Close();

    LogResult(window->PvPResultData->battle_result);
    KeUIBattleResult::Show(KeDefine::UI_PVP_RESULT)
        ->InitPvp(m_BattleManager, window->PvPResultData, window->PvPResultChange, 0, false)
        ->SetCloseAction(close);
    // Runs as soon as the result is up, not when it closes; the close action only shuts the
    // window. The fighters are reset after that, behind the result.
    window->RunOnEnd();
    ResetAllyActor();
    ResetEnemyActor();
  }
};

class KePvpBattleManager : public KeBattleManager {
  void CreateStates() override { AddStates<KeBattleStateLoad, KePvpBattleStateReady, KePvpBattleStateBattleEnd>(); }
};

}  // namespace

KEST_REGISTER(KeUIPvpBattle, KeUIModeBattle) {
  KEST_FIELDS(m_txVsEnemyName, m_goReplayMenu, m_txLeftName, m_txRightName);
  KEST_HANDLERS(OnBtnPvpBattleSkip);
}

void KeUIPvpBattle::OnStart() {
  KeUIModeBattle::OnStart();
  // Over the lobby's popups too: a replay starts from the record popup.
  Options = EUIWindowOption::ExclusiveInAllLayers;
}

void KeUIPvpBattle::CreateBattleManager() { AddManager<KePvpBattleManager>(); }

void KeUIPvpBattle::InitPvpInfo(std::string leftName, std::string rightName, bool bReplay, int replayWin,
                                bool bReplayAttacker) {
  m_bReplay = bReplay;
  m_iReplayWin = replayWin;
  m_bReplayAttacker = bReplayAttacker;
  // The window can be used again, and an answer left from a fresh battle must not outlive it.
  PvPResultData = nullptr;
  PvPResultChange = nullptr;
  EnemyInfo = nullptr;
  // Either side may be another player.
  m_txLeftName->SetText(KeUIUtils::PlayerText(leftName));
  m_txRightName->SetText(KeUIUtils::PlayerText(rightName));
  if (m_txVsEnemyName) {
    m_txVsEnemyName->SetText(KeUIUtils::PlayerText(rightName));
    // The versus name and the replay menu exclude each other: a fresh battle shows the name, a
    // replay the menu.
    m_txVsEnemyName->GetNode()->SetActive(!bReplay);
  }
  if (m_goReplayMenu) m_goReplayMenu->SetActive(bReplay);
}

void KeUIPvpBattle::SetPvpBattleResult(Ref<PvpResultProto> res, Ref<KeUserDataChangeset> change) {
  PvPResultData = std::move(res);
  PvPResultChange = std::move(change);
}

void KeUIPvpBattle::OnBtnPvpBattleSkip() {
  // The button is offered to everyone, so the VIP level is checked on the press. A replay passes
  // before CheckSkipAllowed is called, and so never draws its message about the needed level.
  if (m_bReplay || CheckSkipAllowed(EVIPType::PVP_BTL_SKIP)) OnBtnBattleSkip();
}

}  // namespace kest
