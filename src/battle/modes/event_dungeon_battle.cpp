/*
 * Runs the fight of the event dungeon's current stage and what follows a first clear. The window
 * keeps the response and both change sets until the end state reads them, applies the dungeon's
 * changes and shows the result. UpdateChanges yields the id of a newly cleared stage, which the
 * close action carries along; with it, closing the result also refreshes the new marks and may
 * offer a story chapter.
 */
#include "battle/modes/event_dungeon_battle.h"

#include "battle/modes/mode_steps.h"
#include "battle/result/battle_result.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "missions/story/event_story_mode.h"
#include "net/api_server.h"
#include "protocol/core/home.h"
#include "protocol/shop_event/event_dungeon.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextStageAndLevel = 2000241;
constexpr int kTextReadTheStory = 2003589;

Ref<KeTableEventDungeonStageData> CurrentStage() {
  return KeTableManager::Instance().EventDungeonStage()[KeDataManager::Instance().EventDungeon->CurrentStageId];
}

// The new marks may have changed with a new clear; nothing waits for them.
Task<> HomeInfoAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, HomeInfoReq{});
  // On failure the marks stay as they were, and no message comes from here.
  if (result == KTResult::KTR_SUCCESS) KeDataManager::Instance().NewMark->Update(res->new_mark_info);
}

// "Read it now?" reads the chapter that the stage opened, over the chapters' list that it returns to.
void OfferStory(int stageId) {
  const auto& stories = KeTableManager::Instance().EventStoryMode();
  // A first clear of stage 12 looks for the chapter whose ReqStage is 12. Most calls may well find
  // none, and then no question is asked.
  const auto chapter = stories.Find([stageId](const auto& row) { return row->ReqStage == stageId; });
  if (!chapter) return;
  // The box is answered later, so it captures the chapter's id alone and does not hold on to the
  // row.
  KeUIUtils::DrawMessageBox(
      GetString(kTextNotice), GetString(kTextReadTheStory), EMessageBox::Ok_Cancel, [id = chapter->Id] {
        const auto list = KeUIManager::Instance().OpenBody<KeUIEventStoryMode>(KeDefine::UI_EVENT_STORYMODE_MAIN);
        if (list) list->ReadChapter(id);
      });
}

// A stage won before may be skipped.
class KeEventDungeonBattleStateReady : public KeBattleStateReady {
  // Asked before UpdateChanges has run for this battle, so the answer tells of earlier wins only.
  bool OffersSkip() const override { return KeDataManager::Instance().EventDungeon->IsCurrentCleared(); }
};

class KeEventDungeonBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIEventDungeonBattle>();
    const Ref<EventDungeonBattleStartRes> res = window->EventDungeonRes;
    // Has to run before the close action is made, which captures the id. An id below 1 means that
    // no stage was cleared for the first time.
    const int firstClearId = KeDataManager::Instance().EventDungeon->UpdateChanges(res->event_dungeon_change_list);
    LogResult(Record().battle_result);
    KeUIBattleResult::Show()
        ->InitEventDungeonWar(m_BattleManager, window->EventDungeonResultChanges)
        ->SetCloseAction(window->Guarded([window, firstClearId] { OnResultClose(window, firstClearId); }));
    SettleLevels(res->level_change_list, window->EventDungeonResultLevelChanges, res->age_item_change_list);
  }

  static void OnResultClose(Handle<KeUIEventDungeonBattle> window, int firstClearId) {
    // The actors stay in place behind the result and are reset only now, before the window through
    // which they are reached is closed.
    window->ResetEnemyActor();
    window->ResetAllyActor();
    // The event's windows below have redrawn on the data's EventDungeonChanged.
    window->Close();
    if (firstClearId < 1) return;
    // Not awaited, so the story question below appears without waiting for the server.
    HomeInfoAsync();
    OfferStory(firstClearId);
  }
};

class KeEventDungeonBattleManager : public KeBattleManager {
  void CreateStates() override {
    AddStates<KeBattleStateLoad, KeEventDungeonBattleStateReady, KeEventDungeonBattleStateBattleEnd>();
  }
};

}  // namespace

KEST_REGISTER(KeUIEventDungeonBattle, KeUIModeBattle) {}

void KeUIEventDungeonBattle::SetEventDungeonBattleResult(Ref<EventDungeonBattleStartRes> res,
                                                         Ref<KeUserDataChangeset> changeSet,
                                                         Ref<KeUserDataChangeset> changeSetLv) {
  // ShowBattleResult reads its lists straight from this response, so it must be stored before the
  // battle reaches its end.
  EventDungeonRes = std::move(res);
  EventDungeonResultChanges = std::move(changeSet);
  EventDungeonResultLevelChanges = std::move(changeSetLv);
}

void KeUIEventDungeonBattle::CreateBattleManager() { AddManager<KeEventDungeonBattleManager>(); }

void KeUIEventDungeonBattle::LoadBackground() {
  const auto stage = CurrentStage();
  // A null group covers both a missing stage and a missing group row.
  const auto group = stage ? KeTableManager::Instance().EventDungeonGrp()[stage->EventDungeonGrp] : nullptr;
  if (group) SetBackground(group->BtlBg);
}

void KeUIEventDungeonBattle::UpdateStageInfo() {
  const auto stage = CurrentStage();
  if (!stage) return;
  ShowStage(stage->StageName);
  // Boss stages replace the plain name just shown with name and level, so this has to follow
  // ShowStage. The level is looked up from the stage's Step.
  if (!m_isBoss || !m_txStageName) return;
  m_txStageName->SetText(GetString(kTextStageAndLevel, GetString(stage->StageName),
                                   KeTableManager::Instance().EventDungeonStage().GetStageLv(stage->Step)));
}

}  // namespace kest
