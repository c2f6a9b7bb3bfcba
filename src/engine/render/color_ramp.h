#pragma once

#include "engine/render/graphic.h"

namespace kest {

// Multiplies the graphic's colours by one that runs from its top to its bottom.
class ColorRamp : public MeshModifier {
  KEST_COMPONENT;

 public:
  void SetColors(Color top, Color bottom);
  void ModifyMesh(Mesh& mesh) override;

 protected:
  Color top_;
  Color bottom_;
};

}  // namespace kest
