/*
 * Draws a polygon as one quad per side, between an outer edge set by VerticesDistances and an
 * inner edge that lies `thickness` further in, or at the centre when filled.
 */
#include "ui/widgets/polygon.h"

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUIPolygon, Graphic) {
  KEST_FIELDS(thickness, sides, VerticesDistances);
  // Every element has a `fill` and a `rotation` of its own.
  KEST_FIELD_AS("filled", fill);
  KEST_FIELD_AS("turn", rotation);
}

void KeUIPolygon::DrawPolygon(int corners, List<float> distances, float degrees) {
  sides = std::max(corners, 0);
  rotation = degrees;
  // One entry more than there are sides: the last corner, a full turn on, is corner 0 again.
  VerticesDistances = distances.empty() ? List<float>(sides + 1, 1.0f) : std::move(distances);
  SetMeshDirty();
}

void KeUIPolygon::BuildMesh(Mesh& mesh) {
  // Also keeps the division by `sides` and the access to front() below valid.
  if (sides < 1) return;
  if (VerticesDistances.Count() != sides + 1) VerticesDistances.assign(sides + 1, 1);
  VerticesDistances.back() = VerticesDistances.front();

  const float size = std::min(GetNode()->Size().x, GetNode()->Size().y);
  // A band as wide as the node takes the inner points to the centre, where the clamp in `point`
  // stops them.
  const float band = fill ? size : std::max(thickness, 0.0f);
  const auto point = [&](int corner, float inwards) {
    const float angle = (360.0f / sides * corner + rotation) * kRadiansPerDegree;
    // With a pivot of 0.5, a node of 200 by 100 gives a full radius of 50.
    const float radius = GetNode()->Pivot().x * size * VerticesDistances[corner];
    return -Vec2{std::cos(angle), std::sin(angle)} * std::max(radius - inwards, 0.0f);
  };
  mesh.Use(m_Texture);
  for (int i = 1; i <= sides; ++i) {
    mesh.AddQuad({point(i - 1, 0), point(i, 0), point(i, band), point(i - 1, band)}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
                 GetColor());
  }
}

}  // namespace kest
