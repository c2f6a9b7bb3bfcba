#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeLandWarSpotData;
class Text;

// One land of the map: its grade, holder, attacker and rewards, and what the player may do about it: open its
// defenders or its attack, take it while empty, or declare war on its holder.
class KeUILandWarSpot : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/Popup_LandWar_Spot";

  // Right after opening. `nextTarget` is worked out by the marker; `redrawMap` goes on to the lists opened here;
  // `attacked` is what the map does once an attack from here is made.
  void Init(int grade, Ref<KeLandWarSpotData> data, bool nextTarget, std::function<void()> redrawMap,
            std::function<void()> attacked);
  void Refresh() override;

  static void SetRwdFix(Handle<Node> parent, int rewardFixId);
  static void SetRwdGuildExp(Handle<Node> parent, int guildExp);
  // Brings the map and this popup up to date, after a declaration that the server refused.
  Task<> LandWarInfoAsync();

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnDefense();
  void OnBtnAttack();
  void OnBtnOccupy();
  void OnBtnDeclareWar();
  Task<> LandWarAttackAsync();
  void StartCountdown();
  template <class ListWindow>
  void OpenList();

  Handle<Node> goHeader;
  Handle<Node> goTime;
  Handle<Node> goOccupant;
  Handle<Node> goChallenger;
  Handle<Node> goRewards;
  Handle<Node> goButtons;
  Handle<Node> goButtonEmpty;
  Handle<Button> btnDefense;
  Handle<Button> btnAttack;
  Handle<Button> btnOccupy;
  Handle<Button> btnDeclareWar;
  Handle<Node> txCannotDeclar;
  Handle<Text> txtHeaderTitle;
  Handle<Text> txtOccupantName;
  Handle<Text> txtChallengerName;
  Handle<Text> txtTime;
  Handle<Node> trRewardRoot;
  int grade = 0;
  Ref<KeLandWarSpotData> data;
  bool nextTarget = false;
  std::function<void()> redrawMap;
  std::function<void()> attacked;
};

}  // namespace kest
