#pragma once

#include <cstdint>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeLandWarSpotData;
class KeUILandWarMapScv;
class KeUISLandWarSpot;
class Text;

// The land-war map: every land with its holder and attacker, the round and its countdown, the declarations left, and
// the ways to the guild's lands, its attack, its defence deck, the war's records and the land reward.
class KeUILandWarMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISLandWarSpot;
  static LookupKey<KeUILandWarMain> PartKey() { return {}; }

 public:
  static constexpr char kPath[] = "LandWar/LandWar_Main";

  void Refresh() override;
  void CheckMyFightingSpot();
  // Leaves the choosing of a land to declare war on, and its dimmed map.
  void EndTargetSelection();
  // For a land popup opened from the map: an attack made there ends the choice of a target, while the map is open.
  std::function<void()> AttackedAction();
  void DefenseDeckNew();
  // Each failure time is told once on this device.
  void CheckAttackFail(LandWarUnexpectedAttackFailType type, std::int64_t failAt);

 private:
  void OnStart() override;
  void OnSetupView() override;
  void ShowDefenseDeck();
  void DrawRoundCaption();
  void ReloadInfo();
  void ResetSpots();
  void UpdateTargetFocusView(bool active);
  void WatchAttack(const Ref<KeLandWarSpotData>& attacking);
  void TellAttackEnded(const KeLandWarSpotData& land);
  void CentreOn(Handle<Node> marker);
  void CentreOnLand(int landIdx);
  Task<> LandWarInfoAsync();
  Task<> LandWarRecordInfo();
  Task<> LandWarRewardCollectAsync();

  void OnBtnDeclareWar();
  void OnBtnDimBG();
  void OnBtnAttack();
  void OnBtnMyGuildSpot();
  void OnBtnDefenseDeck();
  void OnBtnBattleLog() { LandWarRecordInfo(); }
  void OnBtnReward() { LandWarRewardCollectAsync(); }

  Handle<Node> trSpotRoot;
  Handle<Button> btnAttack;
  Handle<Button> btnDeclareWar;
  Handle<Button> btnReward;
  Handle<Button> btnMyGuildSpot;
  Handle<Button> btnDefenseDeck;
  Handle<Button> btnBattleLog;
  Handle<Node> goNoDefenseDeck;
  Handle<Node> goBattleIcon;
  Handle<Node> goDimBG;
  Handle<Node> goDimHint;
  Handle<Text> txtTimeCaption;
  Handle<Text> txtTimeValue;
  Handle<Text> txtDeclareCount;
  Handle<KeUILandWarMapScv> uiMap;
  List<Handle<KeUISLandWarSpot>> uiSpots;
  bool reloadOnShow = false;
  bool isTargetFocusView = false;
  // The server has answered since this opening: the lands are its word, not what was left from before.
  bool landsAnswered = false;
};

}  // namespace kest
