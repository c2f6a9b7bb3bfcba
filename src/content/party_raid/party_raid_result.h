#pragma once

#include "battle/result/battle_result.h"

namespace kest {

class KeUISIconPartyRaidMatching;
class Slider;

// The end of a party's raid battle: win or loss, the rewards, the boss party as it ended, and a panel for each member
// with what is left of her fighters and the damage they did, the best of them marked. A panel lists that member's
// fighters.
class KeUIPartyRaidResultEx : public KeUIBattleResult {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "PartyRaid/PopUp_PartyRaid_Result";

  Self InitPartyRaid(Manager manager, Ref<PartyRaidBattleStartRes> res, Changes changes, RaidParty party) override;

 private:
  const List<Handle<KeUISBattleActorInfo>>& DisplaysOf(int member) const;
  void SetMemberInfo(bool bWin);
  void OnClickMemberDetail(int index);
  void OnClickSwap();

  Handle<Node> m_goPartyScroll;
  Handle<Node> m_goPartyMemberView;
  Handle<Node> m_goSwapButton;
  Handle<Node> m_goRewardEmpty;
  List<Handle<KeUISIconPartyRaidMatching>> m_ListIconMatching;
  Handle<Slider> m_sDamage1;
  Handle<Slider> m_sDamage2;
  Handle<Slider> m_sDamage3;
  RaidParty m_Party;
};

}  // namespace kest
