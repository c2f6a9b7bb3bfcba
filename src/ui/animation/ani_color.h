#pragma once

#include "engine/animation/curve.h"
#include "ui/animation/ani_base.h"

namespace kest {

// What on the node takes the colour. A bevel is the top and bottom of a panel, an inner outline a text's own outline,
// and the other shadows and outlines are whichever Shadow the node has.
enum class EColorComponent {
  None,
  RawImage,
  Image,
  Text,
  Shadow,
  SoftShadow,
  GradientColor,
  Bevel,
  InnerBevel,
  DepthEffect,
  BetterOutline,
  InnerOutline,
  SVGImage,
  KeOutline8,
  KeOutlineBox,
  KeOutlineCircle,
  KeUIEffect
};
KEST_ENUM(EColorComponent, None, RawImage, Image, Text, Shadow, SoftShadow, GradientColor, Bevel, InnerBevel,
          DepthEffect, BetterOutline, InnerOutline, SVGImage, KeOutline8, KeOutlineBox, KeOutlineCircle, KeUIEffect);

// Runs a colour along a gradient. It disables itself when its node has nothing to colour.
class KeUIAniColor : public KeUIAniBase {
  KEST_COMPONENT;

 public:
  void AniReset();
  void CurveProcess(float factor) override;

 protected:
  void OnCreate() override;
  void Start() override { AniReset(); }

 private:
  // Only the targets with two colours take the second.
  using Painter = std::function<void(Color first, Color second)>;

  Painter FindScript() const;

  EColorComponent m_ETargetComponent = EColorComponent::None;
  Gradient m_Gradient;
  Gradient m_TargetGradient;
  // -1 for ever, 0 once.
  int m_iColorLoopCount = 0;
  float m_Duration = 1;
  Painter paint;
};

}  // namespace kest
