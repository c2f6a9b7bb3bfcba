#pragma once

#include <array>
#include <cstddef>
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

  // Where a mesh's corners and indices went in the last frame. While the mesh and its place stay the same, the next
  // frame finds them there, or moves them down, and only recolours them when the tint changed, as it does all through
  // a fade.
  class Kept {
   public:
    // Must be called whenever the mesh changes.
    void Forget() { frame_ = 0; }

   private:
    friend class Painter;
    // Where the corners' colours change, found as they are placed, so that a fade works out each new colour once a
    // run rather than once a corner. A mesh of more runs is recoloured corner by corner.
    static constexpr std::size_t kRuns = 4;
    static constexpr std::uint8_t kTooManyRuns = kRuns + 1;
    // Where the indices of a mesh of several paints turn to another paint, and the unit it took there: while each
    // takes the unit it had, the corners keep theirs. A mesh of more turns writes its units again each frame.
    struct Turn {
      std::uint32_t at = 0;
      std::uint16_t paint = 0;
      std::uint8_t unit = 0;
    };
    static constexpr std::size_t kTurns = 6;
    static constexpr std::uint8_t kTooManyTurns = kTurns + 1;

    std::uint64_t frame_ = 0;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t firstIndex_ = 0;
    std::size_t indexCount_ = 0;
    std::uint8_t unit_ = 0;
    std::uint8_t runs_ = 0;
    std::uint8_t turns_ = 0;
    std::array<std::uint32_t, kRuns> runEnds_{};
    std::array<Turn, kTurns> turnsAt_{};
    State state_;
  };

  Painter();
  ~Painter();

  // Differs for every painter there has been, and is 0 while there is none: textures tell by it whether their copy on
  // the GPU still exists.
  static int ContextId();

  // `pixelsPerUnit` is the scale at which the canvas will be drawn into the framebuffer.
  void Begin(float pixelsPerUnit = 1);
  void Add(const Mesh& mesh, const State& state, Kept* kept = nullptr);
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
