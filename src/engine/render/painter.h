#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/geometry.h"
#include "engine/render/clip.h"
#include "engine/render/effect.h"

namespace kest {

class Mesh;

// Turns meshes into as few draw calls as it can: only running out of texture units, a blur or something large
// starts a new one.
// Needs a current GL context for as long as it lives.
class Painter {
 public:
  struct State {
    Affine toWorld;
    Color tint;
    Clip clip;
    Blend blend = Blend::Normal;
    Effect effect;
    // Worth a draw call of its own with a simpler shader: without a GPU, every pixel pays for every branch.
    bool isLarge = false;
  };

  Painter();
  ~Painter();

  // Differs for every painter there has been, and is 0 while there is none: textures tell by it whether their copy on
  // the GPU still exists.
  static int ContextId();

  // `pixelsPerUnit` is the scale at which the canvas will be drawn into the framebuffer.
  void Begin(float pixelsPerUnit = 1);
  void Add(const Mesh& mesh, const State& state);
  // Of what was added since Begin, textures included: two frames with one fingerprint look the same, so that a still
  // screen need not be drawn again.
  std::uint64_t Fingerprint();
  // Draws what was added into the bound framebuffer, the canvas filling the viewport.
  void Finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kest
