/*
 * Turns a preset's data into components on the preset's own node, each of which animates one
 * property of another node, the controller's target. SetUIAni adds or reuses a part for each
 * property that has a curve and gives it a copy of the data. Playing, pausing, stopping and
 * rewinding then go to the parts found on the node, so before SetUIAni has added some these calls
 * have nothing to act on. A part receives its progress in CurveProcess, which puts it through the
 * curve and hands the result to Show.
 */
#include "ui/animation/ani_preset.h"

#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

// Animates one property of the controller's target, from a copy of its data.
template <class Data>
class AniPart : public KeUIAniBase {
 public:
  // Copies the source afresh each time because Begin may change the copy: KeUIAniMove adds the
  // start position to its end, and a second Init must not add it twice. The target has to exist
  // here, since Begin gets it unchecked.
  void Init(float duration, const Data& source, const KeUIAniPresetData& timing,
            const KeUIAniControllerData& controller) {
    data = source;
    SetUIAniData(duration, timing, controller);
    Begin(*controller.tr);
  }
  // Does nothing once the target is gone. The curve is read unchecked, which holds because
  // SetUIAni initialises only parts whose curve is set.
  void CurveProcess(float factor) override {
    if (m_ControllerData.tr) Show(*m_ControllerData.tr, data.m_AniCurve->Evaluate(factor));
  }

 protected:
  virtual void Begin(Node& target) {}
  virtual void Show(Node& target, float progress) = 0;

  Data data;
};

class KeUIAniAlpha : public AniPart<KeUIAniAlphaData> {
  void Show(Node& target, float progress) override {
    const Handle<CanvasGroup> group = target.Get<CanvasGroup>();
    // Without a CanvasGroup there is nothing to fade, so the part pauses itself.
    if (!group) return PauseAni();
    group->alpha = Lerp(data.m_StartAlpha, data.m_EndAlpha, Clamp01(progress));
  }
};

class KeUIAniMove : public AniPart<KeUIAniMoveData> {
  // The start is read in the same space that Show writes, local or anchored. With
  // m_bIsAddatCurrentPosition the end is an offset: a start of (10, 0) and an end of (50, 0)
  // finish at (60, 0).
  void Begin(Node& target) override {
    m_StartPos = data.m_bAllowPosZ ? target.LocalPosition() : target.AnchoredPosition();
    if (data.m_bIsAddatCurrentPosition) data.m_EndPos += m_StartPos;
  }
  void Show(Node& target, float progress) override {
    // Progress is not clamped here as it is for alpha and rotation, so Lerp gets values outside 0
    // to 1 if the curve yields them.
    const Vec2 position = Lerp(m_StartPos, data.m_EndPos, progress);
    data.m_bAllowPosZ ? target.SetLocalPosition(position) : target.SetAnchoredPosition(position);
  }

  Vec2 m_StartPos;
};

class KeUIAniRotate : public AniPart<KeUIAniRotateData> {
  void Begin(Node& target) override {
    if (data.m_bStartCustom) target.SetRotation(data.m_RotCustomPos);
  }
  void Show(Node& target, float progress) override {
    // With a custom start of 90 and m_Rot of 180 it turns from 90 to 270. Without one it counts
    // from 0, whatever the target's rotation was.
    target.SetRotation((data.m_bStartCustom ? data.m_RotCustomPos : 0) + data.m_Rot * Clamp01(progress));
  }
};

class KeUIAniScale : public AniPart<KeUIAniScaleData> {
  // The scale at the time of Init is the start, not the scale when playing begins.
  void Begin(Node& target) override { m_StartScale = target.Scale(); }
  void Show(Node& target, float progress) override { target.SetScale(Lerp(m_StartScale, data.m_Scale, progress)); }

  Vec2 m_StartScale;
};

}  // namespace

KEST_REGISTER_RECORD(KeUIAniAlphaData) { KEST_FIELDS(m_StartAlpha, m_EndAlpha, m_AniCurve); }
KEST_REGISTER_RECORD(KeUIAniMoveData) { KEST_FIELDS(m_EndPos, m_bAllowPosZ, m_bIsAddatCurrentPosition, m_AniCurve); }
KEST_REGISTER_RECORD(KeUIAniRotateData) { KEST_FIELDS(m_Rot, m_bStartCustom, m_RotCustomPos, m_AniCurve); }
KEST_REGISTER_RECORD(KeUIAniScaleData) { KEST_FIELDS(m_Scale, m_AniCurve); }

KEST_REGISTER(KeUIAniPreset, KeAssetUI) {
  KEST_FIELDS(m_fDuration, m_AlphaData, m_AlphaPresetData, m_MoveData, m_MovePresetData, m_RotData, m_RotPresetData,
              m_ScaleData, m_ScalePresetData);
}

// It lives below its target, and must take no room in a layout there.
void KeUIAniPreset::OnCreate() { GetNode()->GetOrAdd<LayoutItem>()->Edit().ignore = true; }

void KeUIAniPreset::SetUIAni(Handle<Node> trController, EAniType eAniType, bool bLoop, bool bIsCustDuration,
                             float fCustDuration) {
  const KeUIAniControllerData controller{trController, eAniType, bLoop, bIsCustDuration, fCustDuration};
  Node& node = *GetNode();
  if (m_AlphaData.m_AniCurve)
    node.GetOrAdd<KeUIAniAlpha>()->Init(m_fDuration, m_AlphaData, m_AlphaPresetData, controller);
  if (m_MoveData.m_AniCurve) node.GetOrAdd<KeUIAniMove>()->Init(m_fDuration, m_MoveData, m_MovePresetData, controller);
  if (m_RotData.m_AniCurve) node.GetOrAdd<KeUIAniRotate>()->Init(m_fDuration, m_RotData, m_RotPresetData, controller);
  if (m_ScaleData.m_AniCurve)
    node.GetOrAdd<KeUIAniScale>()->Init(m_fDuration, m_ScaleData, m_ScalePresetData, controller);
}

void KeUIAniPreset::GetAsset(EAssetType type) {
  KeAssetUI::GetAsset(type);
  ResetToBeginning();
}

void KeUIAniPreset::ResetToBeginning() {
  for (const Handle<KeUIAniBase> part : Parts()) part->ResetToBeginning();
}

// Runs the curve at 0, so a curve that begins at 0.5 poses the target halfway, not at its start
// value.
void KeUIAniPreset::ShowBeginning() {
  for (const Handle<KeUIAniBase> part : Parts()) part->CurveProcess(0);
}

void KeUIAniPreset::PlayAni() {
  for (const Handle<KeUIAniBase> part : Parts()) part->PlayAni();
}

void KeUIAniPreset::PauseAni() {
  for (const Handle<KeUIAniBase> part : Parts()) part->PauseAni();
}

void KeUIAniPreset::StopAni() {
  for (const Handle<KeUIAniBase> part : Parts()) part->StopAni();
}

}  // namespace kest
