#pragma once

#include "engine/render/graphic.h"

namespace kest {

// A radar chart. Corner 0 points left, and the others follow counter-clockwise. After changing a field, call
// SetMeshDirty.
class KeUIPolygon : public Graphic {
 public:
  // Without distances, every corner is at the full radius.
  void DrawPolygon(int corners, List<float> distances = {}, float degrees = 0);
  void SetTexture(Ref<Texture> texture) { Change(m_Texture, texture); }

  bool fill = true;
  float thickness = 5;
  int sides = 3;
  float rotation = 0;
  // From 0 at the centre to 1, for each corner, and one more entry that closes the shape. A list of another length
  // gives way to one of ones.
  List<float> VerticesDistances;

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  Ref<Texture> m_Texture;
};

}  // namespace kest
