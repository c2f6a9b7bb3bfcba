#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Selectable;
struct KeTableTutoStepData;

// The overlay of a tutorial: it covers the screen, marks one control, and lets only a tap on that through.
//
// Its template has a node "Step_..." for each step. In that, a node named after the target window holds nested
// placeholders, each of which is kept over the window's node of the same name. The tap area calls OnBtn_Click.
class KeUITutorial : public KeAssetUI {
  KEST_COMPONENT;

 public:
  Handle<KeUITutorial> InitializeData();
  // To be followed by Refresh.
  Handle<KeUITutorial> SetStep(Ref<KeTableTutoStepData> tableTutoStep);
  void Refresh() { OnLoad(); }
  void Close();
  // Hides the overlay and its story for a while.
  void SetTutorialVisibility(bool bVisible);
  // The step shows once this node's animator has played.
  void SetAniWin(Handle<Node> animated) { m_AniWin = animated; }
  void UpdatePosition();
  void HideBackground() const { SetActiveIfAny(m_goBg, false); }
  bool IsStepCompleted() const { return isStepCompleted; }

  void OnBtn_Click();
  void OnBtn_Story();

 protected:
  void OnLoad() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Marking {
    Handle<Node> target;
    Handle<Node> placeholder;
  };

  void OpenUIStory(int storyId);
  void HideSteps();
  Routine PlaceWhenReady();
  Routine PlaceNextFrame();
  void UpdatePos();
  void SetPosition(Handle<Node> step);
  Handle<Node> ShowCollectionCell() const;
  Handle<Node> FindTarget(Handle<Node> scope, const std::string& name) const;
  Handle<Selectable> TappedTarget() const;

  Handle<Node> m_goBg;
  List<Handle<Node>> m_TutorialStepList;
  Ref<KeTableTutoStepData> m_tableTutoStep;
  Handle<KeUIWindow> m_uiStoryMain;
  KeUIWindowRef m_uiWindow;
  Handle<Node> m_AniWin;
  List<Marking> markings;
  bool m_bIsVisibleTutorial = false;
  bool m_bIsVisibleStoryMain = false;
  bool isStepCompleted = false;
  bool awaitsPlacing = false;
};

}  // namespace kest
