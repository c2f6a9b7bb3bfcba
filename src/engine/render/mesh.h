#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/effect.h"

namespace kest {

class Texture;
struct Sprite;

// How the pixels of some triangles are filled.
struct Paint {
  enum class Kind {
    Picture,  // the texture, or plain colour without one
    Glyph,    // the texture holds distances to an outline
    Shape,    // a rounded rectangle; texture coordinates are positions from its centre
  };

  Kind kind = Kind::Picture;
  Ref<Texture> texture;
  Vec2 halfSize;
  float radius = 0;
  // Shapes: draws only a ring this wide. Glyphs: thickens them by this many texture pixels.
  float stroke = 0;
  // Shapes and glyphs: the width over which the edge fades.
  float softness = 0;
  // These replace the graphic's own.
  std::optional<Blend> blend;
  std::optional<Effect> effect;

  bool operator==(const Paint&) const = default;
};

struct Vertex {
  Vec2 position;
  Vec2 uv;
  Color color;
  // An index into the mesh's paints; the same for all corners of a triangle.
  int paint = 0;
};

// Triangles in a node's local space, drawn in order. Clearing keeps the memory.
class Mesh {
 public:
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Paint> paints;

  void Clear();
  // Chooses the paint of whatever is added next. It is plain colour at first.
  void Use(const Paint& paint);
  void Use(const Ref<Texture>& texture);

  // Makes room for this many more quads at once, for a mesh that knows how many it will add.
  void ReserveQuads(std::size_t quads);
  std::uint32_t AddVertex(Vec2 position, Vec2 uv, Color color);
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Corners in order around the quad.
  void AddQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs, Color color);
  // `uv.min` is at the top left. Adds four vertices: bottom left, top left, top right, bottom right.
  void AddRect(const Rect& rect, const Rect& uv, Color color);
  // The sprite over `rect`, moved by `placement`: a skeleton's part or a particle. Changes the paint.
  void AddSprite(const Sprite& sprite, const Rect& rect, const Affine& placement, Color color);

  struct Shadow {
    Color color;
    // Multiplies the colour's alpha by each vertex's own.
    bool useVertexAlpha = true;
    std::optional<Effect> effect;
  };
  // Puts one recoloured copy of everything beneath the mesh for each offset, the first lowest.
  void AddShadows(std::span<const Vec2> offsets, const Shadow& shadow);

  // Removes what lies on the side of the line through `point` that `inwards` points away from.
  void Cut(Vec2 point, Vec2 inwards);
  void Append(const Mesh& other);

  Rect Bounds() const;

 private:
  int IndexOf(const Paint& paint);

  int current_ = -1;
};

}  // namespace kest
