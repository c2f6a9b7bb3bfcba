#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUITooltip_Interaction;

// Announces that the daughter has turned 13 or 18, with the rewards for it.
class KeUIStoryModeGrowUp : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "StoryMode/StoryMode_GrowUp";

  // The changes may be null.
  void Init(int iAgeType, const Ref<KeUserDataChangeset>& ageChangeset);

 private:
  void OnStart() override;
  void OnSetupView() override;
  void ShowFigure(AgeType age);
  void ShowRewards() const;
  void Talk();

  Handle<Node> m_goAge13;
  Handle<Node> m_goAge18;
  Handle<Node> m_trFigure;
  Handle<Node> m_goFigure;
  Handle<Node> m_trRewardTop;
  Handle<Node> m_trRewardBottom;
  Handle<KeUITooltip_Interaction> m_UItooltip;
  List<Ref<RwdItemProto>> m_AgeReward;
};

}  // namespace kest
