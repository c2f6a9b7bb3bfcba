/*
 * Leads the player through one tutorial step at a time, as its table row describes. InitializeData
 * gathers the step nodes, SetStep stores the row, and Refresh starts a wait that ends in
 * UpdatePos. That fills `markings`, pairs of a window's node and its placeholder, which LateUpdate
 * keeps aligned. A tap goes through OnBtn_Click, which looks beneath the overlay for the step's
 * control and operates it. A tap or a finished story sets `isStepCompleted`, after which UpdatePos
 * shows nothing until the next SetStep.
 */
#include "ui/tutorial/tutorial.h"

#include "core/debug.h"
#include "core/utils/transform_utils.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/input/input.h"
#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "engine/widgets/scroll_rect.h"
#include "engine/widgets/toggle.h"
#include "net/api_server.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/unlock_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "tables/json_table.h"
#include "ui/tutorial/tutorial_features.h"
#include "ui/widgets/pointer_handler.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Depth first, beginning with the root.
List<Handle<Node>> Subtree(Handle<Node> root, Include include) {
  // The root is listed whatever its own state; with Include::Active an inactive child drops out
  // with its whole branch.
  List<Handle<Node>> nodes{root};
  for (const Handle<Node> child : root->Children()) {
    if (include == Include::Inactive || child->IsActive()) nodes.Append(Subtree(child, include));
  }
  return nodes;
}

// By way of the world, so that a placeholder need not mirror every layout above its target.
void SetAttribute(const Node& src, Node& dst) {
  const Rect box = src.WorldRect();
  const Node& parent = *dst.Parent();
  dst.SetSize(parent.ToLocal(box.max) - parent.ToLocal(box.min));
  // The position is that of the pivot: a box from (100, 200) to (300, 260) with the pivot at (0.5,
  // 0.5) gives (200, 230).
  dst.SetWorldPosition(box.min + box.Size() * dst.Pivot());
}

bool IsWaitingForServer() {
  const KTNetworkMessageWaitInfo& wait = KTApiServer::Instance().WaitInfo;
  return wait.ShouldBlockInput() || wait.ShouldShowWaitingCue() || wait.ShouldShowBlockInput();
}

// A null node, or one without an animator, counts as finished, so a wait on it ends.
bool IsAnimating(Handle<Node> node) {
  const Handle<Animator> animator = node ? node->Get<Animator>() : nullptr;
  return animator && animator->IsPlaying() && animator->Current()->NormalizedTime() < 1;
}

void Operate(Handle<Selectable> control) {
  if (const auto button = control.As<Button>()) return button->onClick.Invoke();
  if (const auto handler = control.As<KeUIPointerHandler>()) return handler->OnPointerClick({});
  // A toggle that is on already stays on and has its handler called directly. Controls of other
  // kinds are left alone.
  if (const auto toggle = control.As<Toggle>())
    toggle->IsOn() ? toggle->onValueChanged.Invoke(true) : toggle->SetIsOn(true);
}

}  // namespace

KEST_REGISTER(KeUITutorial, KeAssetUI) {
  KEST_OPTIONAL_FIELDS(m_goBg);
  KEST_HANDLERS(OnBtn_Click, OnBtn_Story);
}

// Inactive nodes are searched too, since steps are hidden between uses. Of several steps with one
// name the first in depth-first order is kept, so a repeated call adds no duplicates.
Handle<KeUITutorial> KeUITutorial::InitializeData() {
  for (const Handle<Node> node : Subtree(GetNode(), Include::Inactive)) {
    const auto isNamesake = [&](Handle<Node> step) { return step->Name() == node->Name(); };
    if (node->Name().starts_with("Step_") && !m_TutorialStepList.Find(isNamesake)) m_TutorialStepList.push_back(node);
  }
  HideSteps();
  return this;
}

Handle<KeUITutorial> KeUITutorial::SetStep(Ref<KeTableTutoStepData> tableTutoStep) {
  m_bIsVisibleTutorial = true;
  m_tableTutoStep = tableTutoStep;
  isStepCompleted = false;
  SetActiveIfAny(m_goBg, tableTutoStep->IsBg);
  if (tableTutoStep->Story != 0) OpenUIStory(tableTutoStep->Story);
  // Without a TargetObj the window of an earlier step stays, and OnBtn_Click goes on using it.
  if (!tableTutoStep->TargetObj.empty()) m_uiWindow = KeUIManager::Instance().Get(tableTutoStep->TargetObj);
  return this;
}

void KeUITutorial::OpenUIStory(int storyId) {
  HideSteps();
  m_bIsVisibleStoryMain = true;
  m_uiStoryMain = KeUIFeatures::OpenTutorialStory(storyId);
  const auto finish = Guarded([this] {
    // Cleared before OnBtn_Story, which calls CheckTutorialStep: clearing afterwards could wipe
    // out a story opened for the next step.
    m_bIsVisibleStoryMain = false;
    m_uiStoryMain = nullptr;
    OnBtn_Story();
  });
  // A story that cannot be shown must not hold the tutorial up.
  m_uiStoryMain ? m_uiStoryMain->SetCloseAction(finish) : void(CallAfter(this, 0, finish));
}

void KeUITutorial::OnBtn_Story() {
  if (!m_tableTutoStep) return;
  HideSteps();
  isStepCompleted = true;
  KeUIFeatures::CheckTutorialStep();
}

void KeUITutorial::Close() {
  // The row goes first. Should closing the story run its close action, OnBtn_Story then finds no
  // row and completes nothing.
  m_tableTutoStep = nullptr;
  m_bIsVisibleTutorial = false;
  if (const Handle<KeUIWindow> story = std::exchange(m_uiStoryMain, nullptr)) story->Close();
  SetActiveIfAny(m_goBg, false);
  HideSteps();
}

void KeUITutorial::HideSteps() {
  markings.clear();
  for (const Handle<Node> step : m_TutorialStepList) SetActiveIfAny(step, false);
}

void KeUITutorial::SetTutorialVisibility(bool bVisible) {
  // A second hide in a row must not get past this, or it would record the story as hidden and the
  // next show would not bring it back.
  if (IsActive() == bVisible) return;
  if (!bVisible) {
    // Close clears this flag, so an overlay closed while hidden stays inactive when visibility
    // returns.
    m_bIsVisibleTutorial = true;
    if (m_uiStoryMain) m_bIsVisibleStoryMain = m_uiStoryMain->GetVisibility();
  }
  SetActive(bVisible && m_bIsVisibleTutorial);
  if (m_uiStoryMain) m_uiStoryMain->SetVisibility(bVisible && m_bIsVisibleStoryMain);
}

// Placing

void KeUITutorial::OnLoad() {
  // Stays set until UpdatePos runs, which lets OnEnable start the wait again if hiding the overlay
  // cut it short. Earlier routines are stopped so that only one placement is pending.
  awaitsPlacing = true;
  StopAllRoutines();
  StartRoutine(PlaceWhenReady());
}

// A wait ends when the overlay is hidden, and cannot begin while it is.
void KeUITutorial::OnEnable() {
  if (awaitsPlacing) OnLoad();
}

Routine KeUITutorial::PlaceWhenReady() {
  // Waits either for the animation or for the server, not both. The node is dropped afterwards, so
  // it holds up a single placement.
  if (m_AniWin) {
    while (IsAnimating(m_AniWin)) co_await NextFrame();
    m_AniWin = nullptr;
  } else {
    while (IsWaitingForServer()) co_await NextFrame();
    // The row is tested again each frame, since Close may clear it during the wait.
    while (m_tableTutoStep && Contains(m_tableTutoStep->TargetObj, "Gacha_Main") && KeUIFeatures::IsGachaLoading()) {
      co_await NextFrame();
    }
  }
  UpdatePos();
}

// Drops a pending wait and places on the next frame, whatever the server or an animation is doing.
void KeUITutorial::UpdatePosition() {
  StopAllRoutines();
  StartRoutine(PlaceNextFrame());
}

Routine KeUITutorial::PlaceNextFrame() {
  co_await NextFrame();
  UpdatePos();
}

void KeUITutorial::UpdatePos() {
  awaitsPlacing = false;
  if (isStepCompleted || !m_tableTutoStep) return;
  markings.clear();
  for (const Handle<Node> step : m_TutorialStepList) {
    step->SetActive(step->Name() == m_tableTutoStep->Path);
    if (step->IsActive()) SetPosition(step);
  }
  // Aligns the placeholders at once instead of leaving them at their old place until the next
  // LateUpdate.
  LateUpdate();
}

// Walks the nested placeholders from the outside in, each search starting from the node found for
// the one before. With TargetBtn "List/Cell/Btn_Ok" the walk ends at the first placeholder whose
// name contains "Btn_Ok". One without a counterpart is hidden, and the scope stays as it was.
void KeUITutorial::SetPosition(Handle<Node> step) {
  const KeTableTutoStepData& row = *m_tableTutoStep;
  if (row.TargetObj.empty() || row.TargetBtn.empty() || !m_uiWindow) return;
  const Handle<Node> cell = Contains(row.TargetBtn, "Collection_Icon") ? ShowCollectionCell() : nullptr;
  const Handle<Node> group = step->Find(row.TargetObj);
  if (!group) return;

  Handle<Node> scope = m_uiWindow.GetNode();
  const std::string targetName = Split(row.TargetBtn, '/').back();
  for (const Handle<Node> placeholder : Subtree(group, Include::Active)) {
    if (const Handle<Node> target = FindTarget(scope, placeholder->Name())) {
      // The cell found by its character's name replaces the icon in the marking only; the search
      // goes on inside the icon.
      markings.push_back({cell && Contains(target->Name(), "CharCollection_Icon") ? cell : target, placeholder});
      scope = target;
    } else {
      placeholder->SetActive(false);
    }
    if (Contains(placeholder->Name(), targetName)) return;
  }
}

// Takes the first match, the scope itself included, whose name begins or ends with `name`. A Show
// below 1 accepts all of these. With Show at 12, the icon of character 7 is passed over, while a
// node that is no character's icon still matches.
Handle<Node> KeUITutorial::FindTarget(Handle<Node> scope, const std::string& name) const {
  const int wanted = m_tableTutoStep->Show;
  return Subtree(scope, Include::Inactive).Find([&](Handle<Node> node) {
    if (!node->Name().starts_with(name) && !node->Name().ends_with(name)) return false;
    return wanted < 1 || KeUIFeatures::CharacterOfIcon(node).value_or(wanted) == wanted;
  });
}

// Finds the cell by the name it displays: the parent of a "Name" label whose text equals the
// character's. It also scrolls that cell into view, so a call moves the list.
Handle<Node> KeUITutorial::ShowCollectionCell() const {
  const Handle<Node> list = KeTransformUtils::SearchTransform(m_uiWindow.GetNode(), "UncompletedList");
  const auto show = KeTableManager::Instance().CharShow().Get(m_tableTutoStep->Show);
  if (!list || !show) return nullptr;
  const std::string name = GetString(show->Name);
  for (const Handle<Text> label : list->GetAllInChildren<Text>()) {
    if (label->Name() != "Name" || label->GetText() != name) continue;
    const Handle<Node> cell = label->GetNode()->Parent();
    if (const Handle<ScrollRect> scroll = list->GetInParents<ScrollRect>()) scroll->ScrollIntoView(cell);
    return cell;
  }
  return nullptr;
}

// Every frame, since a target may be sliding in, or ride on a figure's bone.
void KeUITutorial::LateUpdate() {
  if (!markings.empty()) UpdateLayouts();
  // Outer placeholders come before those nested in them. Moving an outer one shifts its children,
  // whose own turn then puts them right.
  for (const auto& [target, placeholder] : markings) {
    if (target && placeholder) SetAttribute(*target, *placeholder);
  }
}

// Tapping

void KeUITutorial::OnBtn_Click() {
  // Held here, since the control's handler may end the step.
  const Ref<KeTableTutoStepData> row = m_tableTutoStep;
  if (!row) return;
  if (!m_uiWindow) {
    KeDebug::LogError(Format("[KeUITutorial/OnBtn_Click] Step: {0}, TargetObj {1} not fount", row->Id, row->TargetObj));
    // This tap is spent on finding a window; the next one can use it.
    m_uiWindow = KeUIManager::Instance().CurrentWindow();
    return;
  }
  if (!m_uiWindow.GetNode()->GetInParents<Canvas>()) return;
  const Handle<Selectable> control = TappedTarget();
  // A miss asks for a new placement and leaves the button lock alone. The lock is taken only once
  // there is a control to operate.
  if (!control) return KeUIFeatures::UpdateTutorialPosition();
  if (!KeUIFeatures::TakeTutorialButtonLock()) return KeDebug::LogWarning("Tutorial bIsBtnLock is true.");

  HideSteps();
  // Set before the control acts, so that a placement caused by its handler does not show this step
  // again.
  isStepCompleted = true;
  Operate(control);
  // A step with a ReqExit is completed here, but the check for what follows is left to others.
  if (row->ReqExit.empty()) KeUIFeatures::CheckTutorialStep();
}

// Null unless the pointer is over the step's control. A tap beside the highlight is the player's to make, not a fault:
// it goes to the tutorial's debug tag, never to the warnings.
Handle<Selectable> KeUITutorial::TappedTarget() const {
  const KeTableTutoStepData& row = *m_tableTutoStep;
  const std::string targetName = row.TargetBtn.empty() ? "" : Split(row.TargetBtn, '/').back();
  const auto miss = [&](std::string_view why) {
    KeDebug::Log(Format("[KeUITutorial/OnBtn_Click] Step: {0}, TargetObj: {1}, Target {2} not fount{3}", row.Id,
                        row.TargetObj, targetName, why),
                 "Tutorial");
    return nullptr;
  };

  // The overlay covers the screen, so its own nodes are skipped to reach what lies beneath.
  const Handle<Node> hit = Input::HitAll(Input::PointerPosition()).Find([this](Handle<Node> node) {
    return !node->IsWithin(GetNode()) && node->Name() != "Tutorial";
  });
  if (!hit) return miss("");
  // The hit may be a label or image inside the control, so the search climbs to the nearest
  // enabled Selectable. That one alone decides: if its name does not fit, controls further up are
  // not tried. A blank target name accepts it whatever it is called.
  for (Handle<Node> node = hit; node; node = node->Parent()) {
    const Handle<Selectable> control = node->Get<Selectable>();
    if (!control || !control->IsEnabled()) continue;
    if (IsBlank(targetName) || Contains(control->Name(), targetName)) return control;
    return miss(Format(". selectable object name is {0}.", control->Name()));
  }
  return miss(". selectable object is null.");
}

}  // namespace kest
