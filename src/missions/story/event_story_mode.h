// The chapters of the running dungeon event's story: each opens with a stage of its dungeon, and pays once when
// first played to its end.
#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUIScView;
class LayoutGroupEffect;
class Text;

class KeUIEventStoryMode : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "StoryMode/EventStoryMode_Main";

  void SetEventStoryList(bool bReset);
  Task<> EventStoryInfoAsync();
  // When the story player has played a chapter to its end; a chapter claimed before pays nothing again.
  Task<> EventStoryRewardAsync(int storyModeId);
  // Plays the chapter over the list, as a tap on its cell does, for whoever offered it.
  void ReadChapter(int storyModeId);

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnClose() { Close(); }
  void OnUpdateStory(int index, Handle<Node> cell);
  void OnBtnStoryItem(Ref<KeTableEventStoryModeData> row);

  Handle<KeUIScView> m_ScvStory;
  Handle<LayoutGroupEffect> scvStoryEffect;
  Handle<Image> m_ImageBg;
  Handle<Text> m_txTitle;
  List<Ref<KeTableEventStoryModeData>> m_EventStoryList;
  int EventStoryId = 0;
};

// A chapter: cleared, open with what it pays, or locked with the stage it waits for.
class KeUISEventStoryModeItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using Action = std::function<void(Ref<KeTableEventStoryModeData>)>;

  void Init(Ref<KeTableEventStoryModeData> tableStoryMode, Action OnClick);

 private:
  void CheckCurrentStoryLockView(bool enoughStage, bool bOnlyShowLockIcon);
  void SetReward();
  void OnBtnClick();

  Handle<Text> m_txName;
  Handle<Image> m_imgNameBG;
  Handle<Image> m_imgBG;
  Handle<Node> m_goOpen;
  Handle<Node> m_goLock;
  Handle<Node> m_goLockIcon;
  Handle<Node> m_goLockReq;
  Handle<Text> m_txReqStage;
  List<Handle<Node>> m_goReqStageBg;
  Handle<Node> m_goReward;
  Handle<Node> m_trRewardRoot;
  Handle<Node> m_goClearMark;
  Handle<Node> m_goNewMark;
  Action onClick;
  Ref<KeTableEventStoryModeData> m_tableEventStoryMode;
};

}  // namespace kest
