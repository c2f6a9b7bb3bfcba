/*
 * Finds what on its node takes a colour, and paints it along two gradients as the timing in
 * KeUIAniBase moves on. OnCreate resolves the target once into a function, which CurveProcess then
 * calls for each moment shown. Without a target the function stays empty and the component
 * disables itself. AniReset sets the timing and starts the colour, at Start or whenever it is
 * called again.
 */
#include "ui/animation/ani_color.h"

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "ui/effects/text_effects.h"
#include "ui/effects/ui_effect.h"

namespace kest {
namespace {

using ColourSetter = std::function<void(Color, Color)>;

// Gives an empty function when the node lacks the target. A paint that accepts one colour gets
// only the first; otherwise both are passed.
template <class Target, class Paint>
ColourSetter PainterOf(const Node& node, Paint paint) {
  const Handle<Target> target = node.Get<Target>();
  if (!target) return nullptr;
  return [target, paint](Color first, Color second) {
    if constexpr (std::is_invocable_v<Paint, Target&, Color>) {
      std::invoke(paint, *target, first);
    } else {
      std::invoke(paint, *target, first, second);
    }
  };
}

void PaintBevel(Panel& panel, Color highlight, Color shadow) {
  panel.EditStyle().top = highlight;
  panel.EditStyle().bottom = shadow;
}

void PaintOutline(Text& text, Color color) { text.EditFormat().outlineColor = color; }

}  // namespace

KEST_REGISTER(KeUIAniColor, Component) {
  KEST_FIELDS(m_ETargetComponent, m_Gradient, m_TargetGradient, m_iColorLoopCount, m_Duration);
  KEST_HANDLERS(AniReset, StopColorAni);
}

KeUIAniColor::Painter KeUIAniColor::FindScript() const {
  using Kind = EColorComponent;
  const Node& node = *GetNode();
  switch (m_ETargetComponent) {
    case Kind::None:
    case Kind::SVGImage: return nullptr;
    case Kind::RawImage: return PainterOf<RawImage>(node, &Graphic::SetColor);
    case Kind::Image: return PainterOf<Image>(node, &Graphic::SetColor);
    case Kind::Text: return PainterOf<Text>(node, &Graphic::SetColor);
    case Kind::Shadow:
    case Kind::SoftShadow:
    case Kind::DepthEffect:
    case Kind::BetterOutline: return PainterOf<Shadow>(node, &Shadow::SetEffectColor);
    case Kind::GradientColor: return PainterOf<ColorRamp>(node, &ColorRamp::SetColors);
    case Kind::Bevel:
    case Kind::InnerBevel: return PainterOf<Panel>(node, &PaintBevel);
    case Kind::InnerOutline: return PainterOf<Text>(node, &PaintOutline);
    case Kind::KeOutline8: return PainterOf<KeOutline8>(node, &Shadow::SetEffectColor);
    case Kind::KeOutlineBox: return PainterOf<KeOutlineBox>(node, &Shadow::SetEffectColor);
    case Kind::KeOutlineCircle: return PainterOf<KeOutlineCircle>(node, &Shadow::SetEffectColor);
    case Kind::KeUIEffect: break;
  }
  // An effect whose colour mode is None has nothing to paint. The mode is read only here, so one
  // set later does not bring the component back.
  const Handle<KeUIEffect> effect = node.Get<KeUIEffect>();
  if (effect && effect->E_ColorMode() == KeUIEffect::EColorMode::None) return nullptr;
  return PainterOf<KeUIEffect>(node, &KeUIEffect::SetColorEffect);
}

void KeUIAniColor::OnCreate() {
  paint = FindScript();
  if (!paint) SetEnabled(false);
}

void KeUIAniColor::AniReset() {
  // A duration below 1 second is raised to 1 by SetUIAniColor.
  SetUIAniColor(m_Duration, m_iColorLoopCount);
  PlayColorAni();
}

void KeUIAniColor::CurveProcess(float factor) {
  // Both gradients are read whatever the target; a painter of one colour ignores the second.
  if (paint) paint(m_Gradient.Evaluate(factor), m_TargetGradient.Evaluate(factor));
}

}  // namespace kest
