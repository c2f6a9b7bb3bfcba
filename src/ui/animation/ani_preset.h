#pragma once

#include <optional>

#include "assets/asset.h"
#include "engine/animation/curve.h"
#include "ui/animation/ani_base.h"

namespace kest {

// A preset animates the properties whose curves are set.

struct KeUIAniAlphaData {
  float m_StartAlpha = 0;
  float m_EndAlpha = 1;
  std::optional<Curve> m_AniCurve;
};

struct KeUIAniMoveData {
  Vec2 m_EndPos;
  // Moves the local position in place of the anchored one.
  bool m_bAllowPosZ = false;
  bool m_bIsAddatCurrentPosition = false;
  std::optional<Curve> m_AniCurve;
};

struct KeUIAniRotateData {
  // In degrees, from upright.
  float m_Rot = 0;
  // Shifts the start and the end by m_RotCustomPos.
  bool m_bStartCustom = false;
  float m_RotCustomPos = 0;
  std::optional<Curve> m_AniCurve;
};

struct KeUIAniScaleData {
  Vec2 m_Scale{1, 1};
  std::optional<Curve> m_AniCurve;
};

// The root of a template in "UIAnimation/": an animation that a KeUIAniController plays on another node.
class KeUIAniPreset : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetUIAni(Handle<Node> trController, EAniType eAniType, bool bLoop, bool bIsCustDuration, float fCustDuration);
  void ResetToBeginning();
  // Puts the target in its first pose now, so that no frame shows it as it was.
  void ShowBeginning();
  void PlayAni();
  void PauseAni();
  void StopAni();
  void GetAsset(EAssetType type) override;

  float m_fDuration = 1;

 protected:
  void OnCreate() override;

 private:
  List<Handle<KeUIAniBase>> Parts() const { return GetNode()->GetAll<KeUIAniBase>(); }

  KeUIAniAlphaData m_AlphaData;
  KeUIAniPresetData m_AlphaPresetData;
  KeUIAniMoveData m_MoveData;
  KeUIAniPresetData m_MovePresetData;
  KeUIAniRotateData m_RotData;
  KeUIAniPresetData m_RotPresetData;
  KeUIAniScaleData m_ScaleData;
  KeUIAniPresetData m_ScalePresetData;
};

}  // namespace kest
