/*
 * Loads an animation preset for a target and plays it when the controller is enabled, a button is
 * pressed or a toggle changes. The playing methods do nothing until LoadAniPreset has obtained a
 * preset. KeUIAniPress passes a press on to the controller, and KeUIAniDelay runs one callback
 * after a wait. KeAssetUIAni starts the controllers below it and puts itself back after the
 * longest duration among them and its animator.
 */
#include "ui/animation/ani_controller.h"

#include "assets/asset_manager.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "ui/animation/ani_preset.h"

namespace kest {
namespace {

constexpr std::string_view kPresetFolder = "UIAnimation/";

}  // namespace

KEST_REGISTER(KeUIAniController, Component) {
  KEST_OPTIONAL_FIELDS(m_trTarget, m_stPresetName, m_EAniType, m_bLoop, m_bOn, m_bRepeat, m_bIsTargetReset,
                       m_bIsCustDuration, m_fCustDuration);
  KEST_HANDLERS(ResetAniPreset, PlayAni, PauseAni, StopAni, OnButtonAni, OnToggleAni);
}
KEST_REGISTER(KeUIAniDelay, Component) { KEST_OPTIONAL_FIELDS(m_fDelayTime); }
KEST_REGISTER(KeAssetUIAni, KeAsset) {}

void KeUIAniController::OnEnable() {
  // A click animation that does not loop stays hidden until its control is used. Only a Normal one
  // with m_bRepeat starts over on being enabled; the others are just told to play.
  if (m_EAniType == EAniType::Click && !m_bLoop) return StopAni();
  m_EAniType == EAniType::Normal&& m_bRepeat ? ResetAniPreset() : PlayAni();
}

void KeUIAniController::LoadAniPreset() {
  // A preset already held is kept, and the bare folder name counts as no preset.
  if (m_UIAniPreset || m_stPresetName.empty() || m_stPresetName == kPresetFolder) return;
  m_UIAniPreset = KeAssetManager::Instance().GetAsset<KeUIAniPreset>(EAssetType::UI, m_stPresetName, Target());
  if (!m_UIAniPreset) return;
  m_UIAniPreset->SetUIAni(Target(), m_EAniType, m_bLoop, m_bIsCustDuration, m_fCustDuration);
  if (m_EAniType != EAniType::Click) return m_UIAniPreset->ShowBeginning();
  m_UIAniPreset->SetActive(false);
  ListenToControl();
}

void KeUIAniController::ListenToControl() {
  // SetAniPreset can bring LoadAniPreset here again, and a second subscription would answer the
  // same toggle twice.
  if (std::exchange(isListening, true)) return;
  const Handle<Selectable> control = GetNode()->GetInParents<Selectable>();
  if (control.As<Button>())
    control->GetNode()->Add<KeUIAniPress>()->m_delPressFunc = Guarded([this] { OnButtonAni(); });
  if (const auto toggle = control.As<Toggle>())
    toggle->onValueChanged.Subscribe(this, [this](bool on) { OnToggleAni(on); });
}

void KeUIAniController::SetAniPreset(std::string path) {
  // The order matters: the target gets its saved values back before the old preset goes, and
  // LoadAniPreset returns early while a preset is still held.
  if (m_bIsTargetReset) ResetProperty();
  ClearAniPreset();
  m_stPresetName = std::move(path);
  LoadAniPreset();
}

void KeUIAniController::ClearAniPreset() {
  if (const Handle<KeUIAniPreset> preset = std::exchange(m_UIAniPreset, nullptr)) preset->PutAsset();
}

void KeUIAniController::ResetAniPreset() {
  if (!m_UIAniPreset) return;
  m_UIAniPreset->SetActive(true);
  m_UIAniPreset->ResetToBeginning();
  m_UIAniPreset->ShowBeginning();
}

void KeUIAniController::PlayAni() {
  if (m_UIAniPreset) m_UIAniPreset->PlayAni();
}

void KeUIAniController::PauseAni() {
  if (m_UIAniPreset) m_UIAniPreset->PauseAni();
}

void KeUIAniController::StopAni() {
  if (!m_UIAniPreset) return;
  m_UIAniPreset->SetActive(false);
  m_UIAniPreset->StopAni();
}

float KeUIAniController::GetAniPresetDuration() const { return m_UIAniPreset ? m_UIAniPreset->m_fDuration : 0; }

void KeUIAniController::InitProperty() {
  const Handle<CanvasGroup> group = Get<CanvasGroup>();
  original = {group ? group->alpha : 1, Target()->Rotation(), Target()->Scale(), Target()->GetPlacement()};
}

void KeUIAniController::ResetProperty() {
  // Does nothing until InitProperty has saved the original values.
  if (!original) return;
  if (const Handle<CanvasGroup> group = Get<CanvasGroup>()) group->alpha = original->alpha;
  Target()->SetRotation(original->rotation);
  Target()->SetScale(original->scale);
  Target()->SetPlacement(original->placement);
}

void KeUIAniController::OnToggleAni(bool value) {
  // Only a change counts: with m_bOn already true, another true does not restart the animation.
  if (std::exchange(m_bOn, value) != value) value ? ResetAniPreset() : StopAni();
}

void KeUIAniPress::OnPointerDown(const PointerEvent& event) {
  if (m_delPressFunc) m_delPressFunc();
}

void KeUIAniDelay::Start() {
  // SetDelay may have been called before Start, and Init would cancel its wait.
  if (!wait.IsRunning()) Init();
}

void KeUIAniDelay::Init() {
  wait.Stop();
  OnComplete = nullptr;
  SetActive(false);
}

void KeUIAniDelay::SetDelay(std::function<void()> callback) {
  SetActive(true);
  OnComplete = std::move(callback);
  wait.Stop();
  wait = StartRoutine(Wait());
}

Routine KeUIAniDelay::Wait() {
  co_await Delay(m_fDelayTime);
  // The copy keeps the function alive while it runs, even if it destroys this component; Init is
  // then skipped.
  if (const std::function<void()> callback = OnComplete) callback();
  if (IsAlive()) Init();
}

void KeAssetUIAni::InitAsset(EAssetType type) {
  KeAsset::InitAsset(type);
  StartRoutine(SetInvokePutAsset());
}

void KeAssetUIAni::GetAsset(EAssetType type) {
  KeAsset::GetAsset(type);
  StartRoutine(SetInvokePutAsset());
}

Routine KeAssetUIAni::SetInvokePutAsset() {
  co_await EndOfFrame();
  float seconds = 0;
  for (const Handle<KeUIAniController> controller : GetNode()->GetAllInChildren<KeUIAniController>()) {
    // One that was made late in the frame has not started yet.
    controller->LoadAniPreset();
    controller->ResetAniPreset();
    // The longest one decides: presets of 0.5 and 1.2 seconds with an animator of 1 second give a
    // wait of 1.2.
    seconds = std::max(seconds, controller->GetAniPresetDuration());
  }
  if (const Handle<Animator> animator = Get<Animator>()) seconds = std::max(seconds, animator->CurrentLength());
  co_await Delay(seconds);
  PutAsset();
}

}  // namespace kest
