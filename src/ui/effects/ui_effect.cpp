/*
 * Writes the component's settings into the mesh of its graphic: first the look into each paint,
 * then the shadow copies. Only the first KeUIEffect on the node writes the look, but each can add
 * shadows.
 */
#include "ui/effects/ui_effect.h"

#include "engine/scene/bindings.h"

namespace kest {
namespace {

// By the value of each mode.
constexpr std::array kTones{Tone::None,     Tone::Grayscale, Tone::Sepia, Tone::Negative,
                            Tone::Pixelate, Tone::Mono,      Tone::Cutoff};
constexpr std::array kRecolors{Recolor::None, Recolor::Set, Recolor::Add, Recolor::Subtract};
constexpr std::array kShadowCopies{0, 1, 4, 8};

}  // namespace

KEST_REGISTER(KeUIEffect, Component) {
  KEST_FIELDS(m_EEffectMode, m_iEffectLevel, m_EColorMode, m_ColorEffect, m_EBlurMode, m_Blur, m_EShadowMode,
              m_ShadowBlur, m_ColorShadow, m_Vec2EffectDistance, m_bUseGraphicAlpha);
}

Effect KeUIEffect::Look() const {
  // The tables are indexed by enum value, so a new mode needs its entry at the same place; at
  // throws for a value beyond the table.
  return {.tone = kTones.at(static_cast<int>(m_EEffectMode)),
          .toneLevel = m_iEffectLevel,
          .recolor = kRecolors.at(static_cast<int>(m_EColorMode)),
          .color = m_ColorEffect,
          .blur = m_EBlurMode,
          .blurRadius = m_Blur};
}

// The look goes into the mesh, so that it neither undoes nor is undone by the grey of a disabled button.
void KeUIEffect::ModifyMesh(Mesh& mesh) {
  const Effect look = Look();
  if (UIEffectMain() == this && (look.tone != Tone::None || look.recolor != Recolor::None || look.blur != Blur::None)) {
    for (Paint& paint : mesh.paints) paint.effect = look;
  }
  if (m_EShadowMode != EShadowMode::None) AddShadows(mesh);
}

void KeUIEffect::AddShadows(Mesh& mesh) const {
  const auto [x, y] = m_Vec2EffectDistance;
  // The order matters, since each shadow mode takes the first 1, 4 or 8. With {1, -1} a shadow
  // lies at (1, -1), an outline adds the other three diagonals, and Outline8 the four straight
  // sides.
  const Vec2 offsets[] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}, {-x, 0}, {0, -y}, {x, 0}, {0, y}};
  // Alpha is the strength of a recolour, so 1 replaces the graphic's colours completely. The
  // shadow's own alpha goes in separately with m_ColorShadow.
  const Effect silhouette{.recolor = Recolor::Set,
                          .color = m_ColorShadow.WithAlpha(1),
                          .blur = UIEffectMain()->m_EBlurMode,
                          .blurRadius = m_ShadowBlur};
  mesh.AddShadows(std::span(offsets).first(kShadowCopies.at(static_cast<int>(m_EShadowMode))),
                  {m_ColorShadow, m_bUseGraphicAlpha, silhouette});
}

}  // namespace kest
