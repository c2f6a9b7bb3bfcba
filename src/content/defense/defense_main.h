#pragma once

#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class KeUIDefensePartySetting;
class KeUIWorldMapScv;
class Text;

enum class DEFENSE_MAP_MODE { NONE, WORLDMAP, STAGE, FX_OPEN };

// The defence war: its groups on a map, and the stages of the chosen one.
class KeUIDefenseMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // A run of that group has begun.
  void UpdateStageInfo(int grpID);
  void ShowStageEffect(bool isShow);
  // After a battle.
  void Refresh() override;
  bool IsLastStage() const;
  bool IsBossStage() const;

 private:
  void OnStart() override;
  void OnEnable() override;
  void OnSetupView() override;
  bool ProcessSelfBackNavigation() override;

  void UpdateBaseView();
  void UpdateDefenseData();
  void UpdateView(DEFENSE_MAP_MODE mode);
  void UpdateWorldMapView();
  // The dim overlays of the groups from `dimFrom` on stay, as the open effect starts.
  void DrawSpots(int dimFrom, bool isFx);
  void SetWorldMapDim(const KeTableDefenseWarGrpData& group, bool isDim, Handle<Node> root, bool isLock);
  void SetFxEffect(Handle<Node> parent, bool isShow);
  void SetSDChar(Handle<Node> parent, bool isShow);
  void UpdateStageView();
  void DrawLine(int index, Vec2 start, Vec2 end, bool isClear);
  void UpdateFxView();
  Routine PlayOpenFx(int target);
  Routine OpenPopup();
  void DestroyAsset();
  bool IsRunning() const;
  bool IsLocked(const KeTableDefenseWarGrpData& group) const;
  Handle<Node> SpotAt(int index) const;

  // By the spot's number, which is its group's.
  void OnClickSpot(int number);
  void OnBtnBattle();
  // The setting redraws this map when the player comes back.
  Handle<KeUIDefensePartySetting> OpenPartySetting();
  void OnBtnGiveUp();
  Task<> DefenseResetAsync();
  void OnBtnRewardPreview();
  void OnBtnAddTicket();
  void OnBtnExchange();
  void OnBtnClose();

  Handle<Node> worldView;
  Handle<Node> stageView;
  List<Handle<Node>> worldMapSpotList;
  List<Handle<Image>> dimMapList;
  Handle<KeUIWorldMapScv> uiMap;
  Handle<Node> m_trStageSpotRoot;
  Handle<Node> m_trStageLineRoot;
  Handle<Text> viewTitle;
  Handle<Image> stageBG;
  Handle<Node> stageCharPos;
  Handle<Text> m_txTicket;
  Handle<Text> m_txRefreshTimer;
  Handle<Text> m_txRetryCount;
  Handle<Button> m_btnBattle;
  Handle<Node> m_goFxStageEffect;
  Handle<Node> m_goFxBlock;

  List<Ref<KeTableDefenseWarGrpData>> mDefenseGrpDataList;
  DEFENSE_MAP_MODE m_ECurrentView = DEFENSE_MAP_MODE::NONE;
  int m_iSelectGrpId = 0;
  Handle<Node> m_SdChar;
  Handle<Node> m_fxCircle;
  Handle<Node> m_trEffectRoot;
};

// The ticket count over the daily allowance, and the time left until the next refill, as the defence screens show them.
void ShowDefenseTickets(Handle<Text> text, int count);
Routine DefenseRefreshTimer(Handle<Text> text);

}  // namespace kest
