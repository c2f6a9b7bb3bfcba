#pragma once

#include <optional>

#include "engine/layout/measurable.h"
#include "engine/render/effect.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace kest {

// Anything that is drawn or can be hit. A subclass fills a mesh, which is kept until SetMeshDirty is called or the
// node's rectangle changes. On its own it draws nothing: an invisible area that catches the pointer.
class Graphic : public Component {
  KEST_COMPONENT;

 public:
  Color GetColor() const { return color_; }
  void SetColor(Color color) { Change(color_, color); }
  void SetAlpha(float alpha) { SetColor(color_.WithAlpha(alpha)); }

  // With an order of its own, it is sorted among the canvases in place of drawing with the one above it.
  std::optional<int> SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(std::optional<int> order);

  // Cheap: the mesh is built only when a frame is really drawn. What moves all the time may call it every frame.
  void SetMeshDirty() { meshDirty_ = true; }
  // The mesh after the node's modifiers, built now if it is out of date. Needs no GL.
  const Mesh& GetMesh();
  // What the mesh covers in local space, once GetMesh has built it.
  const Rect& MeshBounds() const { return meshBounds_; }

  // None of these rebuilds the mesh. `tint` multiplies the colours: it is for pressed and disabled looks.
  Color tint;
  Blend blend = Blend::Normal;
  Effect effect;
  bool raycastTarget = true;

 protected:
  // Adds triangles in the node's local space to the empty mesh, in GetColor().
  virtual void BuildMesh(Mesh& mesh) {}

  template <class T>
  void Change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    SetMeshDirty();
  }

 private:
  Color color_;
  std::optional<int> sortingOrder_;
  Mesh mesh_;
  Rect meshedRect_;
  Rect meshBounds_;
  bool meshDirty_ = true;
};

// Changes the mesh of the graphic on its node each time that is built. Several run in the order they were added.
class MeshModifier : public Component {
 public:
  virtual void ModifyMesh(Mesh& mesh) = 0;

 protected:
  void OnEnable() override { SetMeshDirty(); }
  void OnDisable() override { SetMeshDirty(); }
  void SetMeshDirty();
};

// A copy of the graphic beneath it. Subclasses make outlines by giving more offsets.
class Shadow : public MeshModifier {
  KEST_COMPONENT;

 public:
  Color EffectColor() const { return shadow_.color; }
  void SetEffectColor(Color color);
  Vec2 EffectDistance() const { return distance_; }
  void SetEffectDistance(Vec2 distance);
  bool UseGraphicAlpha() const { return shadow_.useVertexAlpha; }
  void SetUseGraphicAlpha(bool use);

  void ModifyMesh(Mesh& mesh) override;

 protected:
  virtual void AddOffsets(std::vector<Vec2>& offsets) const;

 private:
  Mesh::Shadow shadow_{.color = kBlack.WithAlpha(0.5f)};
  Vec2 distance_{1, -1};
};

}  // namespace kest
