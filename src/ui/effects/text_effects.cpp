/*
 * Changes the colours and letter spacing of text and draws outlines from offset copies of a
 * graphic. The outlines differ in AddOffsets alone: an active one passes the mesh from ModifyMesh
 * through ModifyVertices to AddCopies. The effect distance is the reach of the outermost copies,
 * whatever the number of samples.
 */
#include "ui/effects/text_effects.h"

#include "core/debug.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

void AddGrid(std::vector<Vec2>& offsets, Vec2 distance, int halfX, int halfY) {
  // A distance of {2, -2} with halves 2 and 1 gives x offsets of -2, -1, 0, 1, 2 and y offsets of
  // 2, 0, -2. That makes 5 * 3 - 1 = 14 copies, as the centre is left to the graphic itself. A
  // half of 0 is divided by as 1.
  for (int i = -halfX; i <= halfX; ++i) {
    for (int j = -halfY; j <= halfY; ++j) {
      if (i != 0 || j != 0)
        offsets.push_back({distance.x * i / std::max(halfX, 1), distance.y * j / std::max(halfY, 1)});
    }
  }
}

}  // namespace

KEST_REGISTER(KeTextGradient, ColorRamp) {
  KEST_FIELD_AS("m_ColorTop", top_);
  KEST_FIELD_AS("m_ColorBottom", bottom_);
}
KEST_REGISTER(KeTextSpacing, Component) { KEST_FIELDS(m_spacing); }
KEST_REGISTER(KeModifiedShadow, Shadow) {}
KEST_REGISTER(KeOutline8, KeModifiedShadow) {}
KEST_REGISTER(KeOutlineBox, KeModifiedShadow) { KEST_FIELDS(m_halfSampleCountX, m_halfSampleCountY); }
KEST_REGISTER(KeOutlineCircle, KeModifiedShadow) { KEST_FIELDS(m_circleCount, m_firstSample, m_sampleIncrement); }

void KeTextGradient::ModifyMesh(Mesh& mesh) {
  // Wipes the graphic's own colours, so that none of them is left when the ramp runs.
  for (Vertex& vertex : mesh.vertices) vertex.color = kWhite;
  ColorRamp::ModifyMesh(mesh);
}

void KeTextSpacing::SetSpacing(float value) {
  // While the component is disabled the value is just stored; OnEnable applies it.
  if (std::exchange(m_spacing, value) != value && IsActiveAndEnabled()) Apply(value);
}

void KeTextSpacing::Apply(float hundredths) const {
  const Handle<Text> text = Get<Text>();
  if (text) text->EditFormat().letterSpacing = hundredths / 100;
  if (!text && IsActiveAndEnabled()) KeDebug::LogWarning("LetterSpacing: Missing Text component");
}

void KeModifiedShadow::ModifyMesh(Mesh& mesh) {
  if (IsActiveAndEnabled()) ModifyVertices(mesh);
}

void KeOutline8::AddOffsets(std::vector<Vec2>& offsets) const { AddGrid(offsets, EffectDistance(), 1, 1); }

void KeOutlineBox::SetHalfSampleCount(int x, int y) {
  // The copies grow with the product of both counts: at the limit of 15 there are 31 * 31 - 1 =
  // 960.
  m_halfSampleCountX = std::clamp(x, 1, maxHalfSampleCount);
  m_halfSampleCountY = std::clamp(y, 1, maxHalfSampleCount);
  SetMeshDirty();
}

void KeOutlineBox::AddOffsets(std::vector<Vec2>& offsets) const {
  AddGrid(offsets, EffectDistance(), m_halfSampleCountX, m_halfSampleCountY);
}

void KeOutlineCircle::SetRings(int circleCount, int firstSample, int sampleIncrement) {
  // The lower bounds keep the divisions in AddOffsets away from zero.
  m_circleCount = std::max(circleCount, 1);
  m_firstSample = std::max(firstSample, 2);
  m_sampleIncrement = std::max(sampleIncrement, 1);
  SetMeshDirty();
}

void KeOutlineCircle::AddOffsets(std::vector<Vec2>& offsets) const {
  for (int ring = 1; ring <= m_circleCount; ++ring) {
    // The default rings have 4 and 4 + 2 = 6 copies, at half and at the full distance.
    const int copies = m_firstSample + (ring - 1) * m_sampleIncrement;
    const Vec2 radius = EffectDistance() * ring / m_circleCount;
    // Odd rings are turned by half a step, so that copies of neighbouring rings do not line up:
    // the first 4 lie at 45, 135, 225 and 315 degrees, while the second ring starts at 0.
    const float stagger = ring % 2 == 1 ? 0.5f : 0;
    for (int copy = 0; copy < copies; ++copy) {
      const float angle = 2 * std::numbers::pi_v<float> * (copy + stagger) / copies;
      offsets.push_back(radius * Vec2{std::cos(angle), std::sin(angle)});
    }
  }
}

}  // namespace kest
