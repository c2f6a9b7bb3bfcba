#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/define/asset_paths.h"
#include "data/fwd.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeBattleManager;
class KeUISBattleActorInfo;
class ScrollRect;
struct RwdOverrideItem;

// Who won, how each fighter fared, and the rewards, which the player already has. Fill it before the fighters leave the
// field. A mode's template builds on "Common/Com_BattleResult".
class KeUIBattleResult : public KeUIWindow {
  KEST_COMPONENT;

 public:
  using Self = Handle<KeUIBattleResult>;
  using Manager = Handle<KeBattleManager>;
  using Changes = Ref<KeUserDataChangeset>;
  // A party raid's members in the room's order, and each one's fighters by member number from 1.
  struct RaidParty {
    List<Ref<PartyRaidWaitMemberProto>> members;
    std::map<int, List<Handle<KeUISBattleActorInfo>>> fighters;
  };

  static Self Show(std::string_view path = KeDefine::UI_BATTLE_RESULT);

  Self InitBoss(Manager manager, Ref<BossBattleStartRes> res, Changes changes);
  Self InitAttr(Manager manager, Changes changes) { return InitSolo(manager, changes, BattleType::DAY_DUNGEON_BATTLE); }
  Self InitEventDungeonWar(Manager manager, Changes changes) { return InitAttr(manager, changes); }
  Self InitTrial(Manager manager, Changes changes) {
    return InitSolo(manager, changes, BattleType::TRIAL_TOWER_BATTLE);
  }
  Self InitDefense(Manager manager, Changes changes) {
    return InitSolo(manager, changes, BattleType::DEFENSE_WAR_BATTLE);
  }
  // `replayWin` is 0 for a live battle; in a replay, 1 when the viewer's side won and 2 when it lost.
  Self InitPvp(Manager manager, Ref<PvpResultProto> result, Changes changes, int replayWin, bool isReplayAttacker);
  Self InitLandWar(Manager manager, bool isWin);
  virtual Self InitPartyRaid(Manager manager, Ref<PartyRaidBattleStartRes> res, Changes changes, RaidParty party);
  virtual Self InitPartyRaidSolo(Manager manager, Ref<PartyRaidSoloBattleStartRes> res, Changes changes);

  void PutAsset() override;

 protected:
  // The battle type chooses the main character's name. A side of the viewer's own is drawn from their characters.
  struct Side {
    BattleType battleType = BattleType::NORMAL_BATTLE;
    bool isOwn = false;
  };

  void OnCreate() override { SetActiveIfAny(m_goBuff, false); }
  void OnStart() override;

  // The panel and both sides' rows, without rewards.
  void ShowBattle(Manager manager, bool bWin, Side allies, Side enemies);
  void SetWinLose(bool bWin);
  void SetAllyActor(bool bWin, Manager manager, Side side);
  void SetEnemyActor(bool bWin, Manager manager, Side side);
  void SetReward(const List<Ref<RwdItemProto>>& rewards);
  // The guild's gains after them, as contribution and points show; one that gained nothing shows no icon.
  void SetReward(const List<Ref<RwdItemProto>>& rewards, const List<RwdOverrideItem>& guildGains);
  void SetRewardExp(const List<Ref<LevelChangeBaseProto>>& changes);
  void SetRewardExp(std::int64_t winExp);
  void SetRewardHonorAndPvpPoint(Changes changes, bool isWin);
  void SetBuffIcon(bool win, float ratio);
  void CheckTutorial() const;
  void ClearInfo();
  // A result row drawn from a fighter's display.
  void AddRow(Handle<Node> parent, Handle<KeUISBattleActorInfo> hud, Side side, bool bAlly) const;

  Handle<Node> m_trWinAllyRoot;
  Handle<Node> m_trWinEnemyRoot;

 private:
  Self InitSolo(Manager manager, Changes changes, BattleType battleType);
  Self InitRaid(Manager manager, Changes changes, float rewardRate);
  void OnSetupView() override;
  void OnClosed() const;
  void OnBtnOk() { Close(); }
  void OnBtnUpgrade();

  Handle<Node> m_goWin;
  Handle<Node> m_goLose;
  Handle<Node> m_goWinRecord;
  Handle<Node> m_goLoseRecord;
  Handle<Node> m_trWinItemRoot;
  Handle<Node> m_trLoseAllyRoot;
  Handle<Node> m_trLoseEnemyRoot;
  // A template may leave these out. The rewards' frames show while there is an icon in them.
  Handle<Node> m_trLoseItemRoot;
  List<Handle<Node>> m_goRewardFrames;
  Handle<Node> m_goBuff;
  Handle<ScrollRect> m_srLose;
};

}  // namespace kest
