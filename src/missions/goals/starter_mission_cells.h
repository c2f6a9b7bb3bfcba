#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class CanvasGroup;
class Image;
class KeOutline8;
class Text;

// One starter mission of the chosen day.
class KeUIStarterMissionCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetStarterData(Ref<KeTableStarterMissionData> row);
  void Clear();

 private:
  void OnBtnIcon() {}
  void OnBtnGo();
  void OnBtnReward();
  Task<> StarterMissionRewardAsync(int id);

  Handle<Image> m_imgBorder;
  Handle<Image> m_imgIcon;
  Handle<Node> m_trIcon;
  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Text> m_txReward;
  // Go, in progress, claim and done, in the order of EAchieveMissionStatus.
  List<Handle<Node>> m_goStatus;

  Ref<StarterMissionProto> m_starterProto;
  Ref<KeTableStarterMissionData> m_tableStarter;
  Ref<KeTableAchieveMissionTypeData> m_tableAchieveMissionType;
  Ref<KeTableRwdFixData> m_tableRewardFix;
};

// A step of the special track, opened by reward points and claimed in order.
class KeUIStarterRwdSpecialCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(int missionIndex);

 private:
  void OnBtnSpecial();
  Task<> SpecialRewardAsync(int step);

  Handle<Text> m_txPoint;
  Handle<Image> m_imgReward;
  Handle<Text> m_txCount;
  Handle<KeOutline8> m_outlineCount;
  Handle<CanvasGroup> m_cgParent;
  Handle<Node> goComplete;
  Handle<Node> goArrow;
  Handle<Node> goNew;

  int specialIndex = 0;
  int possilbePoint = 0;
  Ref<KeTableRwdElementData> m_tableRwdElem;
};

}  // namespace kest
