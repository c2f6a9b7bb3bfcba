#pragma once

#include <concepts>
#include <functional>

#include "battle/battle_manager.h"
#include "ui/window/window.h"

namespace kest {

class KeBattleBackground;
class KeUISBattleLog;
class KeUIBuffStateInfo;
class Text;

// A window with a battlefield: the slots and their fighters, the background, the log and the buttons. Its template
// builds on "Battle/Battlefield". The manager's states call the virtual functions.
class KeUIBattle : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr float kTurnBannerSeconds = 1;

  void SetVisibility(bool bVisible) override;
  bool GetVisibility() const override;
  int BattleLayer() const { return GetNode()->Layer(); }
  // The buff popup this battle opened, at a turn's end.
  void RedrawBuffPopup(int turn) const;

  virtual void LoadBackground() {}
  virtual void LoadAllyActor();
  virtual void LoadEnemyActor();
  virtual void ResetAllyActor();
  virtual void ResetEnemyActor();
  // The hunt's stage and win rate, when there is a player, and the turn limit.
  virtual void UpdateStageInfo();
  virtual void SetBtnBattleSkip(bool bVisible);
  virtual void SetTurnNum(int iTurn);
  // The banner that opens a turn. It hides itself.
  virtual void SetCurTurnInfo(bool bVisible, int iTurn);
  virtual void StartBattleTitleFx() {}
  // Whether the allies are her party, with her daughter, rather than a replay of another's fight.
  virtual bool AlliesAreHers() const { return true; }

  // By slot.
  List<Handle<KeBattleActor>>& Actors(EBattleTeam team) {
    return team == EBattleTeam::Ally ? m_AllyActors : m_EnemyActors;
  }
  List<Handle<KeUISBattleActorInfo>>& Infos(EBattleTeam team) {
    return team == EBattleTeam::Ally ? m_uiAllyInfos : m_uiEnemyInfos;
  }
  // Sets a slot up for the record's entry. A fighter that stands there stays; a new one is hidden until it appears.
  void LoadActor(EBattleTeam team, int index);
  void AppearActor(EBattleTeam team, int index);
  // These pool the fighters and hide their HUDs, which keep their numbers for the result.
  void ReleaseActor(EBattleTeam team, int index);
  void ClearSide(EBattleTeam team);
  // Cut-ins, damage texts and projectiles.
  void ClearCallouts();

  // A pooled asset on this window's layer. Null for an empty path, or when there is no such template.
  Handle<Node> Spawn(EAssetType type, std::string_view path, Handle<Node> parent) const;
  template <class T>
  Handle<T> Spawn(EAssetType type, std::string_view path, Handle<Node> parent) const {
    const Handle<Node> instance = Spawn(type, path, parent);
    return instance ? instance->Get<T>() : nullptr;
  }
  void SetBackground(std::string_view stBg);
  void SetCutIn(float fCutInDuration);

  // Shows the speed button as the option stands, and runs the game at that speed.
  void UpdateFastButton(bool isButton);

  Handle<KeBattleManager> m_BattleManager;
  // Optional.
  Handle<KeUISBattleLog> m_BattleLog;
  // Where effects on a whole side play.
  Handle<Node> m_trAllyAtkAllPos;
  Handle<Node> m_trEnemyAtkAllPos;
  Handle<Node> m_trSkillNameRoot;
  Handle<Node> m_trCutInRoot;
  Handle<Node> m_trDamageTextRoot;

 protected:
  void OnCreate() override;
  void OnStart() override;

  // A HUD for each of the points "1", "2"... of a side that has none yet.
  virtual void CreateActorInfo();
  void AddActorInfo(EBattleTeam team, Handle<Node> slotPoint);
  // A mode's is one call of AddManager.
  virtual void CreateBattleManager() { AddManager<KeBattleManager>(); }
  template <std::derived_from<KeBattleManager> Manager>
  Handle<Manager> AddManager() {
    if (!m_BattleManager) {
      m_BattleManager = GetNode()->Add<Manager>();
      m_BattleManager->InitManager(this);
    }
    return m_BattleManager.As<Manager>();
  }

  // LoadActor for every slot.
  void LoadSide(EBattleTeam team);
  Handle<KeBattleActor> CreateActor(int iCharId, int iAvatarId, int iJobId, Handle<Node> trRoot) const;
  // Shows the name of the stage, unless the id is 0, and the turn limit.
  void ShowStage(int nameId = 0);

  virtual void OnBtnBattleLog();
  void OnBtnFastBattle();
  void OnBtnAttrInfo();
  void OnBtnBuffInfo();
  // Ends the playback at once.
  void OnBtnBattleSkip();

  Handle<Node> m_trAllyInfoRoot;
  Handle<Node> m_trEnemyInfoRoot;
  Handle<Node> m_trBGRoot;
  Handle<Node> m_goCurTurn;
  Handle<Text> m_txCurTurn;
  // A template may leave these out.
  Handle<Text> m_txStageName;
  Handle<Text> m_txWinRate;
  Handle<Text> m_txTurn;
  Handle<Text> m_txMaxTurn;
  Handle<Node> m_goSkipButton;
  Handle<Node> m_goFastButton;
  // Null in a scene without one.
  Handle<Node> m_goBattleCamera;

 private:
  void ResetSide(EBattleTeam team);
  void OnClosed();
  void ApplyFastBattle() const;

  List<Handle<KeUISBattleActorInfo>> m_uiAllyInfos;
  List<Handle<KeUISBattleActorInfo>> m_uiEnemyInfos;
  List<Handle<KeBattleActor>> m_AllyActors;
  List<Handle<KeBattleActor>> m_EnemyActors;
  Handle<KeBattleBackground> m_Background;
  int currentTurn = 0;
  Disposable hideCurTurn;
  Handle<KeUIBuffStateInfo> buffPopup;
};

// The window of a battle that is fought once. Every opening starts afresh, and the back key leaves it alone.
class KeUIModeBattle : public KeUIBattle {
 public:
  bool ProcessSelfBackNavigation() override { return true; }
  void UpdateStageInfo() override { ShowStage(); }

  // What the lobby that asked for the fight does once its result has closed, given at every opening.
  void SetOnEnd(std::function<void()> onEnd) { m_onEnd = std::move(onEnd); }
  const std::function<void()>& OnEnd() const { return m_onEnd; }
  void RunOnEnd() const {
    if (m_onEnd) m_onEnd();
  }

 protected:
  void OnStart() override;
  // At every opening.
  virtual void OnBattleOpened();

 private:
  std::function<void()> m_onEnd;
};

}  // namespace kest
