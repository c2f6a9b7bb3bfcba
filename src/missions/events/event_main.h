/*
 * Declares a window with two views and the timers that belong to them. A caller passes the event
 * to Init before the window is set up; after that the view state decides which panel shows and
 * which timers run.
 */
#pragma once

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Text;

// The hub of a running dungeon event (KeDefine::UI_EVENT_MAIN): its dungeons, its story and its shop or wheel.
class KeUIEventMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // NONE stands for no view drawn yet or a closed window, and makes the next ChangeView draw in
  // full.
  enum class EEventViewState { NONE, EVENT_MAIN, DUNGEON_MAIN };

  void Init(Ref<EventMainDataProto> eventData);
  void Refresh() override { RefreshGrpCell(); }
  // Returns at once; the list is drawn again when the answer has reached the shared data.
  void UpdateDungeonList() { EventDungeonInfoAsync(); }
  bool IsAllowedBackNavigation() const override { return true; }

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnEnable() override;
  bool ProcessSelfBackNavigation() override;

 private:
  void OnBtnDungeonMain() { ChangeView(EEventViewState::DUNGEON_MAIN); }
  void OnBtnReplay();
  void OnBtnExchange();
  void OnBtnClose();

  void SetButton(Handle<Node> button, int buttonId);
  void ChangeView(EEventViewState state);
  void UpdateDungeonButton(bool isLock);
  void StopTimers();
  void StartTimers();
  Routine EventTimer(std::int64_t endAt);
  Routine DungeonTimer();
  Task<> EventDungeonInfoAsync();
  void RefreshGrpCell();

  Handle<Text> m_txtTitle;
  Handle<Text> m_txtDesc;
  Handle<Text> txtRemainTime;
  Handle<Text> m_txtDungeonRemainTime1;
  Handle<Text> m_txtDungeonRemainTime2;
  Handle<Image> m_imgBG;
  Handle<Image> m_imgBanner;
  Handle<Node> m_goBase;
  Handle<Node> m_goDungeonView;
  Handle<Node> m_goBattle;
  Handle<Node> m_goReply;
  Handle<Node> m_goExchange;
  Handle<Node> m_trItemParent;
  Handle<Node> m_goNewDungeon;
  Handle<Node> m_goNewStory;

  Ref<EventMainDataProto> m_EventMainDataProto;
  // Null when the event names no known menu row, and the window then closes during setup.
  Ref<KeTableEventDungeonMenuData> m_curEventMenuData;
  EEventViewState m_eEventState = EEventViewState::NONE;
  // Runs in both views, while dungeonTimer belongs to the main one.
  RoutineHandle eventTimer;
  RoutineHandle dungeonTimer;
};

}  // namespace kest
