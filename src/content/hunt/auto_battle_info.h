#pragma once

#include "ui/window/window.h"

namespace kest {

class Text;

// Lists the drops of a StgDrop row below `root`, each with its chance, in place of what was there.
void ShowDropChances(int stgDropId, Handle<Node> root);

// What the current stage and its boss can drop.
class KeUIAutoBattleInfo : public KeUIWindow {
  KEST_COMPONENT;

 protected:
  void OnSetupView() override { Init(); }

 private:
  enum class Tab { Hunt, Boss };

  void Init();
  void ShowFixedRewards(int stgDropId);
  void UpdateBtnState();
  void OnBtnAuto();
  void OnBtnBoss();

  Handle<Node> goAutoBattle;
  Handle<Node> goBossBattle;
  Handle<Node> trAutoBattleIcons;
  Handle<Node> trBossBattleIcons;
  Handle<Node> trBossBattleFixed;
  Handle<Node> trBtnTabAuto;
  Handle<Node> trBtnTabBoss;
  Handle<Text> txHuntLimit;
  Tab iTabIndex = Tab::Hunt;
};

}  // namespace kest
