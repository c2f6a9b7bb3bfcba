#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Text;
struct KeTableAlbaData;

// What a collected job brought; on closing it leads on to the level-up, or to the pedlar check. It opens under the
// finger that collected, so the second press of a double tap is not taken for one of its own.
class KeUIAlbaReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetReward(List<Ref<RwdItemProto>> reward, bool bIsGreat, int oldLv, int newLv);

 private:
  void OnStart() override;
  void OnSetupView() override;
  Routine TakePressesAfterADoubleTap();
  void OnClosed();
  void OnBtnClose() { Close(); }

  Handle<Text> m_txRewardTitle;
  Handle<Text> m_txRewardDesc;
  Handle<Node> m_trItemRoot;
  List<Handle<KeAssetUI>> rewardIcons;
  int oldLv = 0;
  int newLv = 0;
};

// The part-time level rose.
class KeUIAlbaLevelUp : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetAlbaLevelUp(int iOldLv, int iLv);

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnClosed();
  void OnBtnClose() { Close(); }

  Handle<Text> m_txLv;
};

// Every level of a location with its normal and great rewards; the current level is marked.
class KeUIAlbaRewardPrev : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIAlbaRewardPrev> Init(Ref<AlbaProto> albaData, Ref<KeTableAlbaData> tableAlba);
  const Ref<AlbaProto>& Job() const { return m_AlbaData; }
  void OnBtnClose() { Close(); }

 private:
  void OnStart() override;
  void OnSetupView() override;

  Ref<AlbaProto> m_AlbaData;
  Ref<KeTableAlbaData> m_TableAlba;
  List<Ref<KeTableAlbaData>> m_ListTableAlba;
  Handle<Node> m_trRoot;
};

class KeUISAlbaRewardPrevItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRewardPrev(Ref<KeTableAlbaData> tableAlba, int iLv);
  void SetRwd(int iRwdGrp) { SetGroup(m_trRwdRoot, iRwdGrp); }
  void SetGreatRwd(int iGreatRwd) { SetGroup(m_trGreatRwdRoot, iGreatRwd); }
  static void SetRwdFix(Handle<Node> root, int group);
  static void SetRwdRnd(Handle<Node> root, int group);

 private:
  static void SetGroup(Handle<Node> root, int group);

  Handle<Text> m_txName;
  Handle<Text> m_txLv;
  Handle<Node> m_trRwdRoot;
  Handle<Node> m_trGreatRwdRoot;
  Handle<Node> m_goHighLight;
};

}  // namespace kest
