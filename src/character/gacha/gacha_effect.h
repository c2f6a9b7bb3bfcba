#pragma once

#include <functional>

#include "data/fwd.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"

namespace kest {

class Animator;
class Button;

// The cut-scene of a pull, on the gacha canvas's root: a flare and a decal by the best character grade drawn, a
// skip, then the reward window with the same rewards. Not a window; the pick buttons find it on that root.
class KeUIGachaEffect : public Component {
  KEST_COMPONENT;

 public:
  // The only way in. Missing bonus or mileage lists count as empty; the results run `redrawGacha` as they close and
  // offer `pickAgain` when given.
  void SetReward(List<Ref<RwdItemProto>> listReward, List<Ref<RwdItemProto>> rewardBonus,
                 List<Ref<RwdItemProto>> rewardMileage, int mileageBefore, int mileageAfter,
                 std::function<void()> redrawGacha, std::function<void()> shown,
                 Ref<KeGachaPickData> pickAgain = nullptr);
  void OnBtnSkip();

  CharGradeType ShowGradeType() const { return showGradeType; }
  bool IsPlaying() const;

 private:
  void StartGachaEffect();
  void StartGradeEffect();
  Routine CoGachaEffect();
  void AniSkip();
  void ShowSkip(bool shown);
  void FinishGachaEffect();
  void OpenUIGachaReward();
  void RaiseGrade(const List<Ref<RwdItemProto>>& rewards);

  Handle<Node> m_goGachaChar;
  Handle<Node> m_goFlareEffectNOR;
  Handle<Node> m_goFlareEffectSSR;
  Handle<Node> m_goFlareEffectUR;
  Handle<Node> m_goDecalEffectNOR;
  Handle<Node> m_goDecalEffectSSR;
  Handle<Node> m_goDecalEffectUR;
  Handle<Button> btnSkip;
  Handle<Node> goTargetFlareEffect;
  Handle<Node> goTargetDecalEffect;
  List<Ref<RwdItemProto>> m_ListReward;
  List<Ref<RwdItemProto>> m_RewardBonus;
  List<Ref<RwdItemProto>> m_RewardMileage;
  Ref<KeGachaPickData> m_PickAgain;
  std::function<void()> m_RedrawGacha;
  // Told once the results are on the screen.
  std::function<void()> m_Shown;
  int mileageBefore = 0;
  int mileageAfter = 0;
  CharGradeType showGradeType = CharGradeType::CGT_N;
  Handle<Node> m_goGacharRing;
  List<Handle<Animator>> m_Animator;
};

}  // namespace kest
