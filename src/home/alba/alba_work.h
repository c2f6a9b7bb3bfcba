#pragma once

#include <functional>

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUIAlbaSubCharList;
class KeUIScView;
class KeUISIconSubChar;
class Slider;
class Text;
struct KeTableAlbaData;

// A character slot of a job: empty with its awakening need, or holding a helper.
class KeUISAlbaSubCharIcon : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetAlbaSubIcon(Ref<KeTableAlbaData> tableAlba, int iCharAwaken);
  void SetOnUpdatedChar(std::function<void()> action) { OnUpdatedChar = std::move(action); }
  void InitIcon();
  void SetSubChar(Ref<KeCharData> subChar);
  void ActiveGreatSuccess(bool active);
  Ref<KeCharData> SubChar() const { return m_SubChar; }
  std::function<void()> OnUpdatedChar;

 private:
  void OnBtnClick();

  Handle<Node> m_goAdd;
  Handle<KeUISIconSubChar> m_uiIcon;
  Handle<Text> m_txAwaken;
  Handle<Node> m_goGreatSuccess;

  Ref<KeCharData> m_SubChar;
  int m_iCharAwaken = 0;
  Ref<KeTableAlbaData> m_tableAlba;
  Handle<KeUIAlbaSubCharList> m_uiAlbaSubCharList;
};

// One location's job: choosing helpers and starting it, or watching it run and collecting it.
class KeUIAlbaWork : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISAlbaSubCharIcon;
  static LookupKey<KeUIAlbaWork> PartKey() { return {}; }

 public:
  void SetAlbaWorkPrev(Ref<AlbaProto> albaData);
  void SetAlbaWork(Ref<AlbaProto> albaData);
  void RefreshAlbaWork(Ref<AlbaProto> albaData) { m_AlbaData = std::move(albaData); }
  // From the jobs' window, at opening: it starts the job with the helpers placed here.
  void SetOnStart(std::function<void(Ref<KeTableAlbaData>, List<Handle<KeUISAlbaSubCharIcon>>)> start) {
    onStart = std::move(start);
  }
  // The job again as a popup opened here left it.
  void ShowJob(Ref<AlbaProto> job);
  bool GetIsSelectedChar(int charId) const;
  void CheckGreatSuccess();

 private:
  void OnBtnAutoPlace();
  void OnBtnStartAlba();
  void OnBtnTicket();
  void OnBtnRewardPrev();
  void OnBtnClose() { Close(); }

  void ShowRecord(Ref<AlbaProto> albaData);
  void ShowBackground();
  void SetSlots();
  void SetConditions();
  void ShowFigures();
  void HideFigures();
  // Back and forth between the place's ends "S" and "E", with a rest at each.
  Routine CoWalk(Handle<Node> figure, Handle<Node> place);
  Routine CoRemainTime();
  Task<> OnAlbaEnd();

  Handle<Text> m_txTitle;
  Handle<Text> m_txClearCount;
  Handle<Slider> m_Slider;
  Handle<Node> m_goReady;
  Handle<Node> m_goTimePrev;
  Handle<Text> m_txTimerPrev;
  List<Handle<KeUISAlbaSubCharIcon>> arrIconChar;
  Handle<Node> m_trStatKind;
  Handle<Node> m_trAttrKind;
  Handle<Node> m_trJobKind;
  Handle<Node> m_goTimeWork;
  Handle<Text> m_txTimerWork;
  Handle<Node> m_goTicket;
  Handle<Node> m_trBg;

  Ref<AlbaProto> m_AlbaData;
  std::function<void(Ref<KeTableAlbaData>, List<Handle<KeUISAlbaSubCharIcon>>)> onStart;
  Ref<KeTableAlbaData> m_TableAlba;
  List<Ref<KeCharData>> m_ListSubCharAlba;
  // The row's place, and the three places in it where helpers work.
  Handle<Node> m_goBg;
  List<Handle<Node>> m_SDCharPos;
  List<Handle<Node>> m_uiCharSD;
  List<RoutineHandle> m_walks;
  RoutineHandle m_timer;
  // The range of a figure's rests, in seconds.
  float WaitTimeMin = 1.5f;
  float WaitTimeMax = 4;
};

// The helpers that may take one slot: free ones first, then those at work, who cannot be chosen.
class KeUIAlbaSubCharList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // `placed` tells the helpers that the slot's window has placed already.
  void SetSubList(Ref<KeTableAlbaData> tableAlba, Handle<KeUISAlbaSubCharIcon> uiAlbaSubCharIcon, int iCharAwaken,
                  const std::function<bool(int)>& placed);

 private:
  void OnUpdateSubChar(int index, Handle<Node> cell);
  void OnBtnSubCharIcon(Ref<KeCharData> character);
  void OnBtnClose() { Close(); }

  Ref<KeTableAlbaData> m_tableAlba;
  Handle<KeUISAlbaSubCharIcon> m_uiAlbaSubCharIcon;
  List<Ref<KeCharData>> m_listAwakenSubChar;
  Handle<KeUIScView> m_ScvSubChar;
  Handle<Node> m_goNoneSubChar;
  Handle<Text> m_txAwakenDesc;
};

}  // namespace kest
