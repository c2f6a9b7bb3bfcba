#pragma once

#include "assets/asset.h"
#include "data/content/alba_data.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISAlbaSubCharIcon;
class Slider;
class Text;
struct KeTableAlbaData;
struct KeTableAlbaLvData;

// One location on the part-time map.
class KeUISAlbaItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Handle<Node> root) { m_trRoot = std::move(root); }
  void SetAlbaItem(Ref<AlbaProto> albaData, bool bShowEffect);

 private:
  void OnBtnItemClick();
  void ChangeInfoInEffect();
  void FinishLevelUpEffect();
  void ShowFigures();
  Routine CoRemainTime();

  Handle<Node> m_goStatusFrame;
  List<Handle<Node>> m_goStatusFrames;
  Handle<Node> m_goReqTime;
  Handle<Text> m_txReqTime;
  Handle<Node> m_goRemainTime;
  Handle<Text> m_txRemainTime;
  Handle<Text> m_txAlbaName;
  Handle<Text> m_txClass;
  Handle<Text> m_txAlbaReadyLv;
  Handle<Text> m_txAlbaWorkLv;
  Handle<Image> m_imgEffect;
  // What the job is about, from its row, while it waits for helpers.
  Handle<Image> m_imgIcon;

  Ref<AlbaProto> m_AlbaData;
  Ref<KeTableAlbaData> m_tableAlba;
  EAlbaStatus m_eAlbaStatus = EAlbaStatus::Ready;
  Handle<Node> m_trRoot;
  List<Handle<Node>> m_goListCharSD;
  RoutineHandle m_timer;
};

// The part-time map: every location, the player's part-time level, the batch buttons and the pedlar's corner.
class KeUIAlbaMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISAlbaItem;
  static LookupKey<KeUIAlbaMain> PartKey() { return {}; }

 public:
  void RefreshAlbaData(bool bLevelUp);
  void StartAlba(Ref<AlbaProto> albaInfo);
  Task<> AlbaStartAsync(Ref<KeTableAlbaData> tableAlba, List<Handle<KeUISAlbaSubCharIcon>> arrIconChar);
  // For a work popup opened from here: starts the job it places, while this window is open.
  std::function<void(Ref<KeTableAlbaData>, List<Handle<KeUISAlbaSubCharIcon>>)> StartAction();
  Task<> AlbaEndAsync(int location);
  void ShowLevelUpEffect();
  void CheckNewBlackMarket();

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnEnable() override;
  void OnClickAlbaEasyStart();
  void OnClickAlbaEasyEnd();
  void OnClickBlackMarketAppearance();
  void OnClickBlackMarketBtn();
  void OnBtnClose() { Close(); }

  bool HasBatchRight() const;
  void ShowBlackMarket();
  void HideBlackMarket();
  void ShowBlackMarketContentOpen();
  Routine CoBlackMarketTime(std::int64_t buyEndAt);
  Routine DogabiAnim();
  Routine CoUnlockEffect(int location);
  // Once the reward of a job, and a new level's popup after it, have been seen.
  Routine AfterRewardShow(bool levelRose);
  void MoveCategory(int index);

  List<Handle<KeUISAlbaItem>> m_AlbaItem;
  List<Handle<Node>> m_trAlbaCharRoot;
  Handle<Node> m_trAlbaList;
  Handle<Node> m_albaBgScv;
  Handle<Text> m_txLv;
  Handle<Text> m_txExp;
  Handle<Slider> m_SliderExp;
  Handle<Node> goExp;
  Handle<Text> m_txDesc;
  Handle<Node> m_goBlackMarket;
  Handle<Text> m_txtRemainTime;
  Handle<Node> m_skAnimDogabi;
  Handle<Node> m_goBlackMarketAppearance;

  List<int> unLockCheckList;
  bool bAutoMove = true;
  Ref<KeTableAlbaLvData> m_tableAlbaLv;
  RoutineHandle m_blackMarketTimer;
  RoutineHandle m_dogabiTimer;
};

}  // namespace kest
