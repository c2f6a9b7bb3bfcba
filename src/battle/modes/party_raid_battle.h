#pragma once

#include <map>

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "engine/base/nullable_string.h"
#include "protocol/fwd.h"

namespace kest {

// The fight of a party raid, alone or with the partners of a room. In a party the members' fighters take the slots
// in turns, so that slot k is member ((k - 1) mod 3) + 1's.
class KeUIPartyRaidBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Battle/PartyRaidBattle_Main";

  void LoadBackground() override;
  void UpdateStageInfo() override;
  // Exactly one of the answers is given.
  void SetRaidBattleResult(Ref<PartyRaidBattleStartRes> res, Ref<PartyRaidSoloBattleStartRes> soloRes,
                           Ref<KeUserDataChangeset> changes);
  // Null for a battle alone.
  void SetPartyName(const List<NullableString>& listPartyName);
  // The room's members, from the matching; none for a battle alone.
  void SetPartyMembers(List<Ref<PartyRaidWaitMemberProto>> members);
  bool IsAlone() const { return PartyRaidMemberList.empty(); }
  const List<Ref<PartyRaidWaitMemberProto>>& PartyMembers() const { return PartyRaidMemberList; }
  // Files each ally's display under its member, for the party's result.
  void InitPartyInfo();
  void SetPartyRaidMemberInfo(int key, Handle<KeUISBattleActorInfo> info) { PartyRaidInfoMap[key].push_back(info); }
  const std::map<int, List<Handle<KeUISBattleActorInfo>>>& MemberDisplays() const { return PartyRaidInfoMap; }

  Ref<PartyRaidBattleStartRes> RaidRes;
  Ref<PartyRaidSoloBattleStartRes> RaidSoloRes;
  Ref<KeUserDataChangeset> RaidResultChanges;

 private:
  void CreateBattleManager() override;
  void OnBattleOpened() override;

  List<Handle<Text>> m_txUserName;
  List<Ref<PartyRaidWaitMemberProto>> PartyRaidMemberList;
  std::map<int, List<Handle<KeUISBattleActorInfo>>> PartyRaidInfoMap;
};

}  // namespace kest
