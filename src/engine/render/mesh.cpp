/*
 * Collects triangles as vertices, indices and a list of distinct paints, and edits them
 * afterwards. Use picks the current paint, and each vertex added next stores its index, so paints
 * may be appended but not reordered while vertices refer to them. Shadows, cuts and appended
 * meshes work on whatever has been added so far, which makes the order of calls matter.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/render/sprite.h"

namespace kest {
namespace {

// Grows by whole quads: one corner at a time, a new picture's four would take three reallocations.
template <class T>
void RoomFor(std::vector<T>& values, std::size_t more) {
  if (values.capacity() >= values.size() + more) return;
  // At least doubles, since reserving the exact size would reallocate again for the next quad.
  values.reserve(std::max(values.size() + more, 2 * values.capacity()));
}

}  // namespace

void Mesh::Clear() {
  vertices.clear();
  indices.clear();
  paints.clear();
  // The old index would point into the emptied list; at -1 the next vertex starts with a plain
  // paint.
  current_ = -1;
}

// Equal paints share one entry, so returning to an earlier texture adds none.
int Mesh::IndexOf(const Paint& paint) {
  const auto known = std::ranges::find(paints, paint);
  if (known != paints.end()) return static_cast<int>(known - paints.begin());
  paints.push_back(paint);
  return static_cast<int>(paints.size()) - 1;
}

void Mesh::Use(const Paint& paint) { current_ = IndexOf(paint); }

void Mesh::ReserveQuads(std::size_t quads) {
  RoomFor(vertices, 4 * quads);
  RoomFor(indices, 6 * quads);
}

void Mesh::Use(const Ref<Texture>& texture) { Use(Paint{.texture = texture}); }

std::uint32_t Mesh::AddVertex(Vec2 position, Vec2 uv, Color color) {
  if (current_ < 0) Use(Paint{});
  vertices.push_back({position, uv, color, current_});
  return static_cast<std::uint32_t>(vertices.size()) - 1;
}

void Mesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

void Mesh::AddQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs, Color color) {
  if (current_ < 0) Use(Paint{});
  const auto first = static_cast<std::uint32_t>(vertices.size());
  RoomFor(vertices, 4);
  RoomFor(indices, 6);
  for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color, current_});
  for (const std::uint32_t corner : {0, 1, 2, 2, 3, 0}) indices.push_back(first + corner);
}

void Mesh::AddRect(const Rect& rect, const Rect& uv, Color color) {
  AddQuad({rect.min, {rect.min.x, rect.max.y}, rect.max, {rect.max.x, rect.min.y}},
          {Vec2{uv.min.x, uv.max.y}, uv.min, {uv.max.x, uv.min.y}, uv.max}, color);
}

void Mesh::AddSprite(const Sprite& sprite, const Rect& rect, const Affine& placement, Color color) {
  Use(sprite.texture);
  AddRect(rect, sprite.uv, color);
  // AddRect has just put the sprite's corners last; only these are moved.
  for (Vertex& vertex : std::span(vertices).last(4)) vertex.position = placement * vertex.position;
}

void Mesh::AddShadows(std::span<const Vec2> offsets, const Shadow& shadow) {
  const std::size_t vertexCount = vertices.size();
  const std::size_t indexCount = indices.size();
  // With an effect of their own, shadows need copies of the paints. Two paints become four, and
  // each shadow vertex moves up by two.
  const int paintShift = shadow.effect ? static_cast<int>(paints.size()) : 0;
  for (int i = 0; i < paintShift; ++i) {
    paints.push_back(paints[i]);
    paints.back().effect = shadow.effect;
  }

  // The originals are copied up to the end, and the blocks before them become the shadows. Four
  // vertices with two offsets make twelve: 0 to 3 are the lowest shadow, 8 to 11 the untouched
  // graphic on top.
  vertices.resize(vertexCount * (offsets.size() + 1));
  indices.resize(indexCount * (offsets.size() + 1));
  for (std::size_t copy = 1; copy <= offsets.size(); ++copy) {
    std::copy_n(vertices.begin(), vertexCount, vertices.begin() + copy * vertexCount);
    for (std::size_t i = 0; i < indexCount; ++i) indices[copy * indexCount + i] = indices[i] + copy * vertexCount;
  }
  // Runs after all copies are made, because it changes the first block, which they are read from.
  for (std::size_t copy = 0; copy < offsets.size(); ++copy) {
    for (Vertex& vertex : std::span(vertices).subspan(copy * vertexCount, vertexCount)) {
      vertex.position += offsets[copy];
      vertex.color = shadow.color.WithAlpha(shadow.color.a * (shadow.useVertexAlpha ? vertex.color.a : 1));
      vertex.paint += paintShift;
    }
  }
}

void Mesh::Cut(Vec2 point, Vec2 inwards) {
  const auto depthOf = [&](std::uint32_t index) {
    // The signed distance times the length of `inwards`. Only signs and ratios of it are used, so
    // that need not be 1.
    const Vec2 product = (vertices[index].position - point) * inwards;
    return product.x + product.y;
  };
  // Only the indices are rebuilt. Vertices stay where they are, so those that remain in use keep
  // their numbers.
  const std::vector<std::uint32_t> whole = std::exchange(indices, {});
  for (std::size_t first = 0; first + 2 < whole.size(); first += 3) {
    // Cutting one corner off a triangle leaves four: two old ones and two on the line.
    std::array<std::uint32_t, 4> kept;
    int count = 0;
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t from = whole[first + corner];
      const std::uint32_t to = whole[first + (corner + 1) % 3];
      if (depthOf(from) >= 0) kept[count++] = from;
      if ((depthOf(from) >= 0) == (depthOf(to) >= 0)) continue;
      // The signs differ here, so the divisor is never 0. Depths of 3 and -1 cross at 0.75 of the
      // way.
      const float t = depthOf(from) / (depthOf(from) - depthOf(to));
      const Vertex a = vertices[from];
      const Vertex b = vertices[to];
      kept[count++] = static_cast<std::uint32_t>(vertices.size());
      vertices.push_back({Lerp(a.position, b.position, t), Lerp(a.uv, b.uv, t), Lerp(a.color, b.color, t), a.paint});
    }
    // A fan from the first corner: four corners make two triangles, none make nothing.
    for (int i = 2; i < count; ++i) AddTriangle(kept[0], kept[i - 1], kept[i]);
  }
}

// Paints are looked up again, as the same paint may have another index in each mesh. `other` must
// be a different mesh, since this one grows during the loop.
void Mesh::Append(const Mesh& other) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (const Vertex& vertex : other.vertices) {
    vertices.push_back({vertex.position, vertex.uv, vertex.color, IndexOf(other.paints[vertex.paint])});
  }
  for (const std::uint32_t index : other.indices) indices.push_back(base + index);
}

Rect Mesh::Bounds() const {
  if (vertices.empty()) return {};
  // Starts at a real vertex; an empty rectangle would draw the origin into the bounds.
  Rect bounds{vertices[0].position, vertices[0].position};
  for (const Vertex& vertex : vertices) bounds = bounds.Including(vertex.position);
  return bounds;
}

}  // namespace kest
