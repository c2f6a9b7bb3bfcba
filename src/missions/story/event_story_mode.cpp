/*
 * Lists the chapters of the running dungeon event's story, plays the one tapped and claims its
 * reward once it is over. When the window opens with an event running and no progress held, it
 * asks the server before it fills the list; otherwise it fills the list at once. A tap goes
 * through the voice downloader to the story player, whose clear callback leads to
 * EventStoryRewardAsync, which stores the changes, shows a popup and draws the list again. Cells
 * keep no progress of their own: they work out their state from the shared LastRwdStep and
 * CanRwdStep when they are filled.
 */
#include "missions/story/event_story_mode.h"

#include "data/shorthands.h"
#include "missions/story/story_reward_icon.h"

#include "assets/asset_manager.h"
#include "character/interaction/char_interact_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "missions/story/sound_downloader.h"
#include "missions/story/story_main.h"
#include "missions/story/story_mode.h"
#include "net/api_server.h"
#include "protocol/shop_event/event.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNeedsStage = 2003570;
constexpr int kTextStillLocked = 2000098;
constexpr char kStoryPlayerPath[] = "StoryMode/Story_Main";
constexpr Color kUnmetText = Color::FromBytes(0, 0, 0);
constexpr Color kMetText = Color::FromBytes(0x5f, 0x5f, 0x60);

KeEventMainStory& Progress() { return *Data().EventMainStory; }

// Null when no dungeon event is running, so callers check it before they read the row.
Ref<KeTableEventDungeonMenuData> RunningMenu() {
  const auto event = Data().EventMainData->GetInProgressEvent(EventSystemType::Dungeon);
  return event ? KeTableManager::Instance().EventDungeonMenu()[event->event_dungeon_menu] : nullptr;
}

}  // namespace

KEST_REGISTER(KeUIEventStoryMode, KeUIWindow) {
  KEST_FIELDS(m_ScvStory, m_ImageBg, m_txTitle);
  KEST_OPTIONAL_FIELDS(scvStoryEffect);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIEventStoryMode::OnStart() {
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // Pairs with the StopInteraction in OnSetupView, which nothing else in this class undoes.
  OnCloseAsObservable().Subscribe(this, [] { KeCharInteractManager::Instance().PlayInteraction(); });
  if (const auto menu = RunningMenu()) KeUIUtils::SetImage(menu->EventBg, m_ImageBg);
}

void KeUIEventStoryMode::OnSetupView() {
  KeCharInteractManager::Instance().StopInteraction();
  EventStoryId = Progress().GetEventStoryId();
  // A step other than 0 means that progress is already held. Both at 0 can mean either that
  // nothing was fetched or that nothing was earned yet, so the server is asked.
  if (Progress().LastRwdStep != 0 || Progress().CanRwdStep != 0) return SetEventStoryList(false);
  // With no event running there is nothing to ask about; the list stays empty.
  if (EventStoryId == 0) return SetEventStoryList(false);
  EventStoryInfoAsync();
}

void KeUIEventStoryMode::SetEventStoryList(bool bReset) {
  const auto menu = RunningMenu();
  const auto button = menu ? KeTableManager::Instance().EventDungeonMenuBtn()[menu->StoryBtn] : nullptr;
  if (button) m_txTitle->SetText(GetString(button->BtnName));

  m_EventStoryList.clear();
  for (const auto& row : KeTableManager::Instance().EventStoryMode()) {
    // An id of 0 means no event; without the second test, rows whose EventStory is 0 would match
    // it.
    if (row->EventStory == EventStoryId && EventStoryId != 0) m_EventStoryList.push_back(row);
  }
  if (m_EventStoryList.empty()) return m_ScvStory->ClearCells();
  // Cells are filled by index out of m_EventStoryList, so the list has to be complete before this
  // call.
  m_ScvStory->SetItems(
      m_EventStoryList.Count(), [this](int index, Handle<Node> cell) { OnUpdateStory(index, std::move(cell)); },
      bReset);
  if (scvStoryEffect) scvStoryEffect->Play();
}

void KeUIEventStoryMode::OnUpdateStory(int index, Handle<Node> cell) {
  const auto item = cell->Get<KeUISEventStoryModeItem>();
  if (!item || index < 0 || index >= m_EventStoryList.Count()) return;
  item->Init(m_EventStoryList[index], Guarded([this](auto row) { OnBtnStoryItem(std::move(row)); }));
}

Task<> KeUIEventStoryMode::EventStoryInfoAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, EventStoryInfoReq{.story_id = EventStoryId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The steps are shared data and are stored even when the context is no longer valid; only the
  // redraw below depends on it.
  Progress().SetEventStoryLastRwd(res->last_reward_step);
  Progress().SetEventStoryCanRwd(res->can_reward_step);
  if (context.IsValid()) SetEventStoryList(false);
}

void KeUIEventStoryMode::OnBtnStoryItem(Ref<KeTableEventStoryModeData> row) {
  if (!row) return;
  // A player who declines the download still gets the chapter, with withVoice false.
  KeUIStorySoundDownloader::PlayWithVoicesIfWanted(
      row->Path, Guarded([this, row](bool withVoice) {
        const auto player = KeUIManager::Instance().Open<KeUIStoryMain>(kStoryPlayerPath, EUIOpenType::Tutorial, this);
        if (!player) return;
        player->InitEvent(row->Id, row->Story, withVoice);
        // Has to follow InitEvent, whose Prepare clears the callback. It runs as the player window
        // closes, and only when the story was finished or skipped.
        player->SetOnClear(Guarded([this, row] { EventStoryRewardAsync(row->Id); }));
      }));
}

void KeUIEventStoryMode::ReadChapter(int storyModeId) {
  OnBtnStoryItem(KeTableManager::Instance().EventStoryMode()[storyModeId]);
}

Task<> KeUIEventStoryMode::EventStoryRewardAsync(int storyModeId) {
  const auto row = KeTableManager::Instance().EventStoryMode()[storyModeId];
  // Replaying a claimed chapter sends nothing: with LastRwdStep at 3, a row of step 2 stops here,
  // while one of step 4 goes on.
  if (!row || Progress().LastRwdStep >= row->Step) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EventStoryRewardReq{.story_id = EventStoryId, .story_mode_id = storyModeId});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Progress().SetEventStoryChange(res->event_story_change_list);
  // Applied before the context is checked, so that the items reach the user data even if the
  // window has gone during the request.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (!context.IsValid()) co_return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIStoryModeReward>(KeUIStoryModeReward::kPath, this);
  if (popup) popup->Init(changes->GenerateRwdItems(true), nullptr, nullptr);
  SetEventStoryList(false);
}

KEST_REGISTER(KeUISEventStoryModeItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_goOpen, m_goLock, m_goLockIcon, m_goLockReq, m_txReqStage, m_goReqStageBg, m_goReward,
              m_trRewardRoot, m_goClearMark);
  KEST_OPTIONAL_FIELDS(m_imgNameBG, m_imgBG, m_goNewMark);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISEventStoryModeItem::Init(Ref<KeTableEventStoryModeData> tableStoryMode, Action OnClick) {
  onClick = std::move(OnClick);
  m_tableEventStoryMode = std::move(tableStoryMode);
  const auto& row = *m_tableEventStoryMode;
  // Named by its step, so that a chapter can be found among the pooled cells.
  GetNode()->SetName("Chapter" + std::to_string(row.Step));
  m_txName->SetText(GetString(row.Name));
  if (m_imgBG) KeUIUtils::SetImage(row.TitleBg, m_imgBG);
  m_txReqStage->GetNode()->Parent()->SetActive(true);
  if (m_goNewMark) m_goNewMark->SetActive(false);

  const auto stage = KeTableManager::Instance().EventDungeonStage()[row.ReqStage];
  if (!stage) return;
  const auto& progress = Progress();
  // Either condition is enough. For a stage of step 12 and a chapter of step 3, a group state of
  // 12 meets it, and so does a state of 10 when CanRwdStep is already 3.
  const bool enoughStage =
      Data().EventDungeon->GetStateByGrpId(stage->EventDungeonGrp) >= stage->Step || progress.CanRwdStep >= row.Step;
  m_txReqStage->SetText(GetString(kTextNeedsStage, ToNumberString(stage->Step)));
  m_txReqStage->SetColor(enoughStage ? kMetText : kUnmetText);
  // Entry 0 is the background of an unmet stage and entry 1 that of a met one; with fewer than two
  // entries neither is switched.
  if (m_goReqStageBg.Count() >= 2) {
    m_goReqStageBg[0]->SetActive(!enoughStage);
    m_goReqStageBg[1]->SetActive(enoughStage);
  }

  // With LastRwdStep at 2, chapters 1 and 2 are claimed, chapter 3 opens if its stage is met, and
  // chapter 4 shows only the lock.
  const bool claimed = progress.LastRwdStep >= row.Step;
  if (claimed) {
    m_goOpen->SetActive(true);
    m_goLock->SetActive(false);
    m_goReward->SetActive(false);
  } else if (row.Step == progress.LastRwdStep + 1) {
    CheckCurrentStoryLockView(enoughStage, false);
  } else {
    // Chapters are claimed in order: those after the next one show the lock alone.
    CheckCurrentStoryLockView(false, true);
  }
  m_goClearMark->SetActive(claimed);
}

// For chapters not yet claimed. An open one returns before the two lock parts are set, so they
// keep whatever state the cell's last use gave them.
void KeUISEventStoryModeItem::CheckCurrentStoryLockView(bool enoughStage, bool bOnlyShowLockIcon) {
  m_goOpen->SetActive(enoughStage);
  m_goLock->SetActive(!enoughStage);
  m_goReward->SetActive(enoughStage);
  if (enoughStage) return SetReward();
  m_goLockIcon->SetActive(bOnlyShowLockIcon);
  m_goLockReq->SetActive(!bOnlyShowLockIcon);
}

void KeUISEventStoryModeItem::SetReward() { SetStoryRewardIcons(m_trRewardRoot, m_tableEventStoryMode->RwdFix); }

void KeUISEventStoryModeItem::OnBtnClick() {
  // Asked through the hierarchy, so a part under an inactive parent does not count even if its own
  // flag was left on. A chapter that shows the lock icon alone matches neither test, and the tap
  // does nothing.
  if (m_goLockReq->IsActiveInHierarchy()) return KeUIUtils::DrawLineMsg(GetString(kTextStillLocked));
  if (m_goOpen->IsActiveInHierarchy() && onClick) onClick(m_tableEventStoryMode);
}

}  // namespace kest
