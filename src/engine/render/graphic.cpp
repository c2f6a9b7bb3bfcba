/*
 * Builds a graphic's mesh when it is asked for and lets the modifiers on the same node change it.
 * Setters here only mark the mesh dirty; GetMesh then runs BuildMesh, hands the result to the
 * enabled modifiers and stores its bounds. Shadow is such a modifier and passes its offsets and
 * colour to Mesh::AddShadows. A new sorting order marks the node structure instead and leaves the
 * mesh alone.
 */
#include "engine/render/graphic.h"

#include "engine/base/cast.h"
#include "engine/render/draw_list.h"
#include "engine/render/frame_stats.h"
#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"

namespace kest {

KEST_REGISTER(Graphic, Component) {
  KEST_FIELD_AS("color", color_);
  KEST_FIELD_AS("sortingOrder", sortingOrder_);
  KEST_OPTIONAL_FIELDS(blend, raycastTarget);
  KEST_FIELDS_OF(effect, tone, toneLevel, recolor, blur, blurRadius);
  KEST_FIELD_AT("effectColor", effect.color);
}

void Graphic::SetSortingOrder(std::optional<int> order) {
  if (std::exchange(sortingOrder_, order) != order) Node::MarkStructureChanged();
}

const Mesh& Graphic::GetMesh() {
  const Node& node = *GetNode();
  if (!meshDirty_ && meshedRect_ == node.LocalRect()) return mesh_;
  ++FrameStats().meshesBuilt;
  // Painter::Add knows an unchanged mesh by its vertex and index counts, not by their contents, so
  // a rebuild with equal counts must not pass for the old one.
  ForgetPainting(*this);
  // Cleared before building, so that a SetMeshDirty during the build still leads to another one.
  meshDirty_ = false;
  meshedRect_ = node.LocalRect();
  mesh_.Clear();
  try {
    BuildMesh(mesh_);
    for (std::size_t i = 0; i < node.RawComponents(EngineWalk()).size(); ++i) {
      // No graphic modifies itself.
      if (node.RawComponents(EngineWalk())[i].get() == this) continue;
      auto* modifier = CachedCast<MeshModifier>(node.RawComponents(EngineWalk())[i].get());
      if (modifier && modifier->IsEnabled()) modifier->ModifyMesh(mesh_);
    }
  } catch (...) {
    ReportException(std::current_exception(), node.Path());
    // A half-built mesh is dropped. As the dirty flag is already clear, the failure is not
    // repeated until something marks the mesh again.
    mesh_.Clear();
  }
  meshBounds_ = mesh_.Bounds();
  return mesh_;
}

void MeshModifier::SetMeshDirty() {
  for (const Handle<Graphic> graphic : GetNode()->GetAll<Graphic>()) graphic->SetMeshDirty();
}

KEST_REGISTER(Shadow, Component) {
  KEST_FIELD_AT("effectColor", shadow_.color);
  KEST_FIELD_AT("useGraphicAlpha", shadow_.useVertexAlpha);
  KEST_FIELD_AS("effectDistance", distance_);
}

void Shadow::SetEffectColor(Color color) {
  if (std::exchange(shadow_.color, color) != color) SetMeshDirty();
}

void Shadow::SetEffectDistance(Vec2 distance) {
  if (std::exchange(distance_, distance) != distance) SetMeshDirty();
}

void Shadow::SetUseGraphicAlpha(bool use) {
  if (std::exchange(shadow_.useVertexAlpha, use) != use) SetMeshDirty();
}

void Shadow::ModifyMesh(Mesh& mesh) {
  // One scratch list for all shadows, which keeps its memory between calls and so has to be
  // emptied first.
  [[clang::no_destroy]] static std::vector<Vec2> offsets;
  offsets.clear();
  AddOffsets(offsets);
  mesh.AddShadows(offsets, shadow_);
}

void Shadow::AddOffsets(std::vector<Vec2>& offsets) const { offsets.push_back(distance_); }

}  // namespace kest
