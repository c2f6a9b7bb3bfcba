#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

// What a summon brought ("Gacha/PopUp_Gacha_Rwd_1" for one pull, "Gacha/PopUP_Gacha_Rwd_10" for more). A piece
// that completes a character not owned yet makes it at once and presents it before the window goes on.
class KeUIGachaReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Lays the rewards out and starts making the characters they complete.
  Handle<KeUIGachaReward> Init(List<Ref<RwdItemProto>> rewards, List<Ref<RwdItemProto>> bonus);
  void OnBtnClose();

  // Set when a character's presentation closes, so that the summons waiting behind it go on.
  static inline bool isReturned = false;

 private:
  Task<> SummonNewCharsAsync();

  Handle<Node> m_trItemRoot;
  Handle<Node> m_trItemBonusRoot;
  Handle<Node> goBonus;
  Handle<Node> goScreenLock;
  List<Ref<RwdItemProto>> rewardList;
  List<Ref<RwdItemProto>> rewardBonus;
  List<int> summonCharIDList;
};

}  // namespace kest
