/*
 * Plays a scripted battle that fetches its own record from the server. Opening the window enters
 * the Load state, which sends the request and begins loading only once the record has arrived. The
 * end state, like a failed request, closes the window without a result screen.
 */
#include "battle/modes/event_battle.h"

#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/story.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "ui/messages/message_box.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kScriptId = 1;

class KeEventBattleStateLoad : public KeBattleStateLoad {
  void DoStart() override { OpeningTutorialBattleAsync(m_BattleManager); }

  // The state lives as long as its manager does.
  Task<> OpeningTutorialBattleAsync(Handle<KeBattleManager> manager) {
    const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, OpeningTutorialBattleReq{});
    // The window may close while the request is out, and the state goes with its manager, so the
    // handle is tested before anything else of the state is touched. When the session ends, this
    // returns without closing the window.
    if (!manager || KeServerErrorCode::EndsSession(result)) co_return;
    if (result == KTResult::KTR_SUCCESS) {
      // The record has to be with the manager before loading starts.
      manager->InitBattle(res->battle_start_proto);
      co_return LoadBattleState();
    }
    // The new player goes on without the battle. The error is shown only after this has heard of it.
    co_await NextFrame();
    co_await KeUIManager::Instance().WindowOf<KeUIMessageOK>().WaitForClose();
    if (manager) Window().Close();
  }
};

class KeEventBattleStateReady : public KeBattleStateReady {
  bool UpdatesStageInfo() const override { return false; }
};

class KeEventBattleStateBattleEnd : public KeBattleStateBattleEnd {
  void DoStart() override { Window().Close(); }
};

class KeEventBattleManager : public KeBattleManager {
  void CreateStates() override {
    AddStates<KeEventBattleStateLoad, KeEventBattleStateReady, KeEventBattleStateBattleEnd>();
  }
};

}  // namespace

KEST_REGISTER(KeUIEventBattle, KeUIBattle) {}

void KeUIEventBattle::CreateBattleManager() { AddManager<KeEventBattleManager>(); }

void KeUIEventBattle::OnStart() {
  KeUIBattle::OnStart();
  OnOpenAsObservable().Subscribe(this, [this] { m_BattleManager->ChangeState(EBattleState::Load); });
}

void KeUIEventBattle::LoadBackground() {
  // Without the script's row no background is set.
  if (const auto script = KeTableManager::Instance().EventBtlSet()[kScriptId]) SetBackground(script->Bg);
}

}  // namespace kest
