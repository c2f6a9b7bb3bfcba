/*
 * Holds the settings of a graphic's effect and marks the mesh dirty when one changes, so that
 * ModifyMesh can apply the new look. The setters go through Change, and those for levels and blur
 * widths clamp first.
 */
#pragma once

#include "engine/render/graphic.h"

namespace kest {

// Recolours, blurs or outlines the graphic on its node. Of several on one node the first sets the tone, the colour and
// the blur; the others only add their shadows.
class KeUIEffect final : public MeshModifier {
  KEST_COMPONENT;

 public:
  // The values index the table of tones in the source file, so both must keep the same order.
  // KEST_ENUM below repeats the names.
  enum class EEffectMode { None, Grayscale, Sepia, Nega, Pixel, Mono, Cutoff };
  enum class EColorMode { None, Set, Add, Sub };
  // The value selects how many copies are drawn: 0, 1, 4 or 8.
  enum class EShadowMode { None, Shadow, Outline, Outline8 };
  using EBlurMode = Blur;

  EEffectMode E_EffectMode() const { return m_EEffectMode; }
  void SetEffectMode(EEffectMode mode) { Change(m_EEffectMode, mode); }
  float fEffectLevel() const { return m_iEffectLevel; }
  // Clamped before the comparison, so going from 1.5 to 2 stores 1 both times and does not rebuild
  // the mesh.
  void SetEffectLevel(float level) { Change(m_iEffectLevel, Clamp01(level)); }

  EColorMode E_ColorMode() const { return m_EColorMode; }
  void SetColorMode(EColorMode mode) { Change(m_EColorMode, mode); }
  // Its alpha is the strength.
  Color ColorEffect() const { return m_ColorEffect; }
  void SetColorEffect(Color color) { Change(m_ColorEffect, color); }

  EBlurMode E_BlurMode() const { return m_EBlurMode; }
  void SetBlurMode(EBlurMode mode) { Change(m_EBlurMode, mode); }
  float fBlur() const { return m_Blur; }
  void SetBlur(float blur) { Change(m_Blur, std::clamp(blur, 0.0f, kWidestBlur)); }

  EShadowMode E_ShadowMode() const { return m_EShadowMode; }
  void SetShadowMode(EShadowMode mode) { Change(m_EShadowMode, mode); }
  void SetShadowBlur(float blur) { Change(m_ShadowBlur, std::clamp(blur, 0.0f, kWidestBlur)); }
  void SetColorShadow(Color color) { Change(m_ColorShadow, color); }
  void SetEffectDistance(Vec2 distance) { Change(m_Vec2EffectDistance, distance); }
  void SetUseGraphicAlpha(bool use) { Change(m_bUseGraphicAlpha, use); }

  // The first effect on the node, which is this one when it stands alone. Its blur mode also holds
  // for the shadows of the others, which keep their own shadow blur width.
  Handle<KeUIEffect> UIEffectMain() const { return Get<KeUIEffect>(); }
  void ModifyMesh(Mesh& mesh) override;

 private:
  // Limits the blur of the graphic and of its shadows alike: SetBlur(10) stores 4.
  static constexpr float kWidestBlur = 4;

  template <class T>
  void Change(T& field, T value) {
    // The exchange stores the new value and hands back the old one for the comparison.
    if (std::exchange(field, value) != value) SetMeshDirty();
  }
  Effect Look() const;
  void AddShadows(Mesh& mesh) const;

  // While the effect, colour, blur and shadow modes are all None, the mesh stays as it is,
  // whatever the level and colours say.
  EEffectMode m_EEffectMode = EEffectMode::None;
  float m_iEffectLevel = 1;
  EColorMode m_EColorMode = EColorMode::None;
  Color m_ColorEffect;
  EBlurMode m_EBlurMode = EBlurMode::None;
  float m_Blur = 0;
  EShadowMode m_EShadowMode = EShadowMode::None;
  float m_ShadowBlur = 0;
  Color m_ColorShadow;
  Vec2 m_Vec2EffectDistance{1, -1};
  bool m_bUseGraphicAlpha = true;
};
KEST_ENUM(KeUIEffect::EEffectMode, None, Grayscale, Sepia, Nega, Pixel, Mono, Cutoff);
KEST_ENUM(KeUIEffect::EColorMode, None, Set, Add, Sub);
KEST_ENUM(KeUIEffect::EShadowMode, None, Shadow, Outline, Outline8);

}  // namespace kest
