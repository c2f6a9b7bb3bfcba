#pragma once

#include <functional>

#include "assets/asset.h"
#include "data/guild/explore_data.h"
#include "engine/async/disposable.h"
#include "engine/base/ref.h"

namespace kest {

class Image;
class Text;

// One exploration of the lobby: a row of the list that staff may open, or the guild's running or last ended one.
class KeUISExploreInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // `redrawWindow` draws the window that lays the cell out again, once an exploration ends or its screen closes.
  void Init(Ref<KeTableExploreData> row, bool isLock, std::function<void()> redrawWindow);
  void Init(Ref<KeExploreData> exploreData, std::function<void()> redrawWindow);

  void OnBtnOpen();
  void OnBtnView();
  void OnBtnResult();
  void OnBtnWaiting();
  void OnBtnFinish();

  Task<> ExploreOpenAsync();
  Task<> ExploreCloseAsync();
  Task<> ExploreRecordAsync();

 private:
  void OnUnload() override;
  void InitBG();
  void SetInfo();
  void SetReward();
  void OpenStatus();
  void UpdateStatus();
  void StartRemainingTimer();
  void HideAll();
  void OpenExplorePlay(bool bProceeding);
  void OpenPlay(int exploreId, bool bProceeding);

  Ref<KeTableExploreData> tableExplore;
  Ref<KeExploreData> data;
  bool isLock = false;
  EExploreStatus status = EExploreStatus::None;
  Disposable remainingTimer;

  Handle<Image> m_imgBG;
  Handle<Text> m_txName;
  Handle<Text> m_txScore;
  Handle<Text> m_txGuildPoint;
  Handle<Text> m_txExpire;
  Handle<Text> m_txFinish;
  Handle<Node> m_trReward;
  Handle<Node> m_goJoin;
  Handle<Node> m_goSuccess;
  Handle<Node> m_goFail;
  Handle<Node> m_goFinish;
  Handle<Node> m_btnOpen;
  Handle<Node> m_btnView;
  Handle<Node> m_btnResult;
  Handle<Node> m_btnWaiting;
  Handle<Node> m_btnFinish;
  std::function<void()> redrawWindow;
};

}  // namespace kest
