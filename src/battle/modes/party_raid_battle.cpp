/*
 * Runs a party raid fight, alone or with partners, and picks its result by which server answer the
 * window holds. The member list decides whether the player is alone. In a party, the ready state
 * files each ally's display under its member once the fighters stand, and the end state hands
 * those groups to the party result. The answers and members must therefore be set on the window
 * before the states that read them run.
 */
#include "battle/modes/party_raid_battle.h"

#include <algorithm>

#include "battle/result/battle_result.h"
#include "battle/window/actor_info.h"
#include "content/party_raid/party_raid_result.h"
#include "data/record_lists.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/party_raid.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIPartyRaidSetting;

namespace {

// A party's members are known once its fighters stand.
class KePartyRaidBattleStateReady : public KeBattleStateReady {
  void DoStart() override {
    // The base step goes first, because InitPartyInfo skips displays that have no actor yet.
    KeBattleStateReady::DoStart();
    const auto window = m_BattleManager->UIBattle().As<KeUIPartyRaidBattle>();
    if (!window->IsAlone()) window->InitPartyInfo();
  }
};

class KePartyRaidBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIPartyRaidBattle>();
    LogResult(Record().battle_result);
    // The party answer is looked at first, then the solo one. With neither, the window closes at
    // once through the same path as a closed result, so the end action still runs.
    if (window->RaidRes) {
      KeUIBattleResult::Show(KeUIPartyRaidResultEx::kPath)
          ->InitPartyRaid(m_BattleManager, window->RaidRes, window->RaidResultChanges,
                          {window->PartyMembers(), window->MemberDisplays()})
          ->SetCloseAction(window->Guarded([window] { OnResultClose(window); }));
    } else if (window->RaidSoloRes) {
      KeUIBattleResult::Show(KeDefine::UI_BATTLE_RESULT)
          ->InitPartyRaidSolo(m_BattleManager, window->RaidSoloRes, window->RaidResultChanges)
          ->SetCloseAction(window->Guarded([window] { OnResultClose(window); }));
    } else {
      return OnResultClose(window);
    }
    ResetAllyActor();
    ResetEnemyActor();
  }

  static void OnResultClose(Handle<KeUIPartyRaidBattle> window) {
    KeUIManager::Instance().CloseIfOpen<KeUIPartyRaidSetting>();
    // The handle is tested because the window may have gone by the time the result closes. The end
    // action runs last, once both the party setting and the battle window are closed.
    if (!window) return;
    window->Close();
    window->RunOnEnd();
  }
};

class KePartyRaidBattleManager : public KeBattleManager {
  void CreateStates() override {
    AddStates<KeBattleStateLoad, KePartyRaidBattleStateReady, KePartyRaidBattleStateBattleEnd>();
  }
};

// May give null for an id without a row, so both callers test it and then leave the background or
// title as it was.
Ref<KeTablePartyRaidData> RaidOf(const BattleStartProto& record) {
  return KeTableManager::Instance().PartyRaid()[record.meta_id];
}

}  // namespace

KEST_REGISTER(KeUIPartyRaidBattle, KeUIModeBattle) { KEST_OPTIONAL_FIELDS(m_txUserName); }

void KeUIPartyRaidBattle::CreateBattleManager() { AddManager<KePartyRaidBattleManager>(); }

void KeUIPartyRaidBattle::OnBattleOpened() {
  // SetPartyRaidMemberInfo only appends, so displays left from an earlier battle would otherwise
  // mix with the new ones.
  PartyRaidInfoMap.clear();
  KeUIModeBattle::OnBattleOpened();
}

void KeUIPartyRaidBattle::SetRaidBattleResult(Ref<PartyRaidBattleStartRes> res,
                                              Ref<PartyRaidSoloBattleStartRes> soloRes,
                                              Ref<KeUserDataChangeset> changes) {
  RaidRes = std::move(res);
  RaidSoloRes = std::move(soloRes);
  RaidResultChanges = std::move(changes);
}

void KeUIPartyRaidBattle::SetPartyName(const List<NullableString>& listPartyName) {
  for (int i = 0; i < m_txUserName.Count(); ++i) {
    // Text fields beyond the list are hidden: with three fields and two names the third goes dark,
    // and an empty list hides them all.
    const bool shown = listPartyName.HasIndex(i);
    m_txUserName[i]->GetNode()->SetActive(shown);
    if (shown) m_txUserName[i]->SetText(KeUIUtils::PlayerText(listPartyName[i]));
  }
}

void KeUIPartyRaidBattle::SetPartyMembers(List<Ref<PartyRaidWaitMemberProto>> members) {
  // Empty entries are dropped because the count matters: it decides IsAlone and divides the slots
  // among the members.
  PartyRaidMemberList = WithoutNulls(members);
}

void KeUIPartyRaidBattle::InitPartyInfo() {
  PartyRaidInfoMap.clear();
  // At least 1, so that the remainder below never divides by zero.
  const int members = std::max(PartyRaidMemberList.Count(), 1);
  for (const auto& hud : Infos(EBattleTeam::Ally)) {
    const int type = static_cast<int>(hud->ActorType());
    // Keeps only displays with an actor whose type is a single ally slot, from 1 up to but not
    // including AllyAll.
    if (!hud->BattleActor() || type < 1 || type >= static_cast<int>(KTActorType::AllyAll)) continue;
    // Members count from 1, so a remainder of 0 stands for the last one. With three members, slots
    // 1, 2 and 3 go to members 1, 2 and 3, slot 4 to member 1 again and slot 6 to member 3.
    const int member = type % members == 0 ? members : type % members;
    SetPartyRaidMemberInfo(member, hud);
  }
}

void KeUIPartyRaidBattle::LoadBackground() {
  if (const auto raid = RaidOf(*m_BattleManager->BattleInfo())) SetBackground(raid->BattleBg);
}

void KeUIPartyRaidBattle::UpdateStageInfo() {
  if (const auto raid = RaidOf(*m_BattleManager->BattleInfo())) ShowStage(raid->Name);
}

}  // namespace kest
