#pragma once

#include "ui/window/window.h"

namespace kest {

class Text;

// What a raid's or a defence stage's reward group may give: its fixed rewards first, then those it may roll.
class KeUIPartyRaidPreviewReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "PartyRaid/PopUp_PartyRaid_Reward_Preview";

  enum class REWARD_PREVIEW { NONE = 0, PARTY_RAID = 1, DEFENSE_WAR = 2 };

  void Init(int iRepeatGrpId, REWARD_PREVIEW type);

 private:
  void SetReward(int groupId);
  void SingleReward(const List<int>& elementIds);

  Handle<Node> m_goSingleView;
  Handle<Node> m_trSingleRewardRoot;
  Handle<Text> m_txDesc;
  REWARD_PREVIEW m_eRewardPreviewType = REWARD_PREVIEW::NONE;
};

}  // namespace kest
