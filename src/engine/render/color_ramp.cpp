/*
 * Tints a mesh by multiplying each vertex's colour by a blend of two colours, weighted by its
 * height within the mesh's bounds.
 */
#include "engine/render/color_ramp.h"

#include <cmath>

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(ColorRamp, MeshModifier) {
  KEST_FIELD_AS("rampTop", top_);
  KEST_FIELD_AS("rampBottom", bottom_);
}

void ColorRamp::SetColors(Color top, Color bottom) {
  top_ = top;
  bottom_ = bottom;
  SetMeshDirty();
}

void ColorRamp::ModifyMesh(Mesh& mesh) {
  const Rect bounds = mesh.Bounds();
  const float height = bounds.max.y - bounds.min.y;
  // A flat mesh keeps its colours, since the division below needs a height.
  if (height <= 0) return;
  for (Vertex& vertex : mesh.vertices) {
    // From 0 at the bottom to 1 at the top: in bounds from 10 to 30, a vertex at 15 gets 0.25, a
    // quarter of the top colour.
    const float rise = (vertex.position.y - bounds.min.y) / height;
    vertex.color = vertex.color * Color{std::lerp(bottom_.r, top_.r, rise), std::lerp(bottom_.g, top_.g, rise),
                                        std::lerp(bottom_.b, top_.b, rise), std::lerp(bottom_.a, top_.a, rise)};
  }
}

}  // namespace kest
