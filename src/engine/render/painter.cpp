#include "engine/render/painter.h"

#include <GLES3/gl3.h>
#include <fmt/core.h>
#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/render/font.h"
#include "engine/render/frame_stats.h"
#include "engine/render/mesh.h"
#include "engine/render/program_store.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"

namespace kest {
namespace {

using Bytes4 = std::array<std::uint8_t, 4>;
using Floats2 = std::array<float, 2>;
using Floats4 = std::array<float, 4>;

constexpr std::uint8_t kNoTexture = shaders::kTextureUnits;
constexpr std::uint8_t kAdditiveFlag = 4;

int paintersMade = 0;
int currentContext = 0;

// The fields are explained in shaders.h. Plain arrays, so that each vertex of a frame is written once, in its place,
// with nothing zeroed first.
struct GpuVertex {
  Floats2 position;
  Floats2 uv;
  Bytes4 color;
  Bytes4 recolor;
  Bytes4 modes;
  Floats4 shape;
  Floats4 levels;
  Floats4 clip;
  Floats4 roundClip;
};
static_assert(std::is_trivially_default_constructible_v<GpuVertex>);

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t InLargePages(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

// Whole large pages, aligned to one, which the system may back by huge pages: a frame's corners fill a megabyte or
// more, and faulting them in 4 KB at a time, as the first large window's frames would, costs a few microseconds a
// page. Where there are no huge pages they are plain pages, touched as they are written.
void* MapLargePages(std::size_t bytes) {
  const std::size_t mapped = bytes + kLargePage;
  void* const start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t aligned = (first + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > first) munmap(start, aligned - first);
  if (const std::uintptr_t end = aligned + bytes; end < first + mapped) {
    munmap(reinterpret_cast<void*>(end), first + mapped - end);
  }
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// Grows a vector without initialising what it adds, for elements that are written right after. With `kLarge`, for the
// corners, what reaches three eighths of a large page lies on whole large pages. The lobby paints up to some 5,000
// corners, below it, where a large page would hold more than it fills; a window over it some 10,000.
template <class T, bool kLarge = false>
struct Unwritten : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Unwritten<U, kLarge>;
  };
  Unwritten() = default;
  template <class U>
  Unwritten(const Unwritten<U, kLarge>&) {}

  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }

  static constexpr bool IsLarge(std::size_t count) { return kLarge && count * sizeof(T) >= kLargePage / 8 * 3; }
  T* allocate(std::size_t count) {
    if (!IsLarge(count)) return std::allocator<T>::allocate(count);
    return static_cast<T*>(MapLargePages(InLargePages(count * sizeof(T))));
  }
  void deallocate(T* memory, std::size_t count) {
    if (!IsLarge(count)) return std::allocator<T>::deallocate(memory, count);
    munmap(memory, InLargePages(count * sizeof(T)));
  }
};

template <class T>
using OnLargePages = Unwritten<T, true>;

Floats2 ToFloats(Vec2 point) { return {point.x, point.y}; }
Floats4 ToFloats(const Rect& rect) { return {rect.min.x, rect.min.y, rect.max.x, rect.max.y}; }

// What a shader has to be able to do.
struct Features {
  int units = 0;
  bool shapes = false;
  bool extras = false;
  bool filter = false;

  auto operator<=>(const Features&) const = default;
};

struct Batch {
  Features features;
  // Takes nothing that would add to its features.
  bool exclusive = false;
  std::size_t firstIndex = 0;
  std::array<Texture*, shaders::kTextureUnits> textures{};
};

Bytes4 ToBytes(const Color& color) {
  const auto byte = [](float channel) -> std::uint8_t {
    return channel > 0 ? std::min(channel, 1.0f) * 255 + 0.5f : 0;
  };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

std::string Source(const Features& features, const char* body) {
  return fmt::format(
      "#version 300 es\n#define UNITS {}\n#define SHAPES {:d}\n#define EXTRAS {:d}\n#define FILTER {:d}\n"
      "precision highp float;\nprecision highp int;\n{}",
      features.units, features.shapes, features.extras, features.filter, body);
}

GLuint MakeProgram(const Features& features) {
  const GLuint program = ProgramStore::Link(Source(features, shaders::kVertex), Source(features, shaders::kFragment));
  glUseProgram(program);
  std::array<GLint, shaders::kTextureUnits> units;
  std::iota(units.begin(), units.end(), 0);
  glUniform1iv(glGetUniformLocation(program, "pages"), features.units, units.data());
  glUniform2f(glGetUniformLocation(program, "halfCanvas"), kCanvasRect.max.x, kCanvasRect.max.y);
  return program;
}

void DescribeVertices() {
  GLuint location = 0;
  const auto add = [&](GLenum type, bool normalised, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location++, 4, type, normalised, sizeof(GpuVertex), reinterpret_cast<void*>(offset));
  };
  add(GL_FLOAT, false, offsetof(GpuVertex, position));
  add(GL_UNSIGNED_BYTE, true, offsetof(GpuVertex, color));
  add(GL_UNSIGNED_BYTE, true, offsetof(GpuVertex, recolor));
  add(GL_UNSIGNED_BYTE, false, offsetof(GpuVertex, modes));
  add(GL_FLOAT, false, offsetof(GpuVertex, shape));
  add(GL_FLOAT, false, offsetof(GpuVertex, levels));
  add(GL_FLOAT, false, offsetof(GpuVertex, clip));
  add(GL_FLOAT, false, offsetof(GpuVertex, roundClip));
}

bool NeedsFilter(const Paint& paint, const Effect& effect) {
  return paint.kind == Paint::Kind::Picture && paint.texture &&
         (effect.tone == Tone::Pixelate || (effect.blur != Blur::None && effect.blurRadius > 0));
}

Features FeaturesOf(const Paint& paint, const Effect& effect, const Clip& clip) {
  return {.units = paint.texture ? 1 : 0,
          .shapes = paint.kind == Paint::Kind::Shape,
          .extras = effect.tone != Tone::None || effect.recolor != Recolor::None || clip.radius > 0,
          .filter = NeedsFilter(paint, effect)};
}

// Keeps a blur from reading the sprite's neighbours in the atlas.
Floats4 UvBounds(const Mesh& mesh, int paint) {
  Rect bounds{{1, 1}, {0, 0}};
  for (const Vertex& vertex : mesh.vertices) {
    if (vertex.paint == paint) bounds = bounds.Including(vertex.uv);
  }
  return {bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y};
}

// What all vertices of one paint have in common, but for the texture unit.
GpuVertex Prototype(const Mesh& mesh, int paintIndex, const Effect& effect, const Painter::State& state) {
  const Paint& paint = mesh.paints[paintIndex];
  const int additive = paint.blend.value_or(state.blend) == Blend::Additive ? kAdditiveFlag : 0;
  GpuVertex vertex{
      .recolor = ToBytes(effect.color),
      .modes = {kNoTexture, static_cast<std::uint8_t>(static_cast<int>(paint.kind) | additive),
                static_cast<std::uint8_t>(effect.tone), static_cast<std::uint8_t>(effect.recolor)},
      .shape = {paint.halfSize.x, paint.halfSize.y, paint.radius, paint.stroke},
      .levels = {paint.softness, effect.toneLevel, effect.blurRadius, state.clip.radius},
      .clip = ToFloats(state.clip.rect),
      .roundClip = ToFloats(state.clip.roundRect),
  };
  if (NeedsFilter(paint, effect)) {
    vertex.shape = UvBounds(mesh, paintIndex);
    vertex.levels[0] = effect.blur == Blur::Detail ? 3 : effect.blur == Blur::Fast ? 1 : 0;
  } else if (effect.blur != Blur::None) {
    vertex.levels[0] += 2 * effect.blurRadius;
  }
  if (paint.kind == Paint::Kind::Glyph) vertex.shape = {2 * Font::kSpread, paint.texture->Size().x, 0, paint.stroke};
  return vertex;
}

// Checked before anything is added, so that a faulty mesh leaves no half-written vertices behind.
void Check(const Mesh& mesh) {
  const std::size_t paintCount = mesh.paints.size();
  const std::size_t vertexCount = mesh.vertices.size();
  if (!std::ranges::all_of(mesh.vertices, [&](const Vertex& vertex) {
        return vertex.paint >= 0 && static_cast<std::size_t>(vertex.paint) < paintCount;
      }))
    throw std::out_of_range("a vertex names no paint");
  if (!std::ranges::all_of(mesh.indices, [&](std::uint32_t index) { return index < vertexCount; }))
    throw std::out_of_range("an index names no vertex");
}

// Whether corners painted under `before` stand where `now` puts them, the tint apart.
bool SamePlace(const Painter::State& before, const Painter::State& now) {
  return before.toWorld == now.toWorld && before.clip == now.clip && before.blend == now.blend &&
         before.effect == now.effect;
}

// Compared as bits: four float comparisons branch on each channel. Equal colours of other bits only cost a
// conversion more.
bool SameBits(const Color& one, const Color& other) { return std::memcmp(&one, &other, sizeof(Color)) == 0; }

// Neighbouring corners mostly share a colour, as the letters of a text do, and its bytes cost more than a compare.
class Colours {
 public:
  explicit Colours(Color tint) : tint_(tint), bytes_(ToBytes(kWhite * tint)) {}

  Bytes4 Of(const Color& color) {
    if (!SameBits(color, last_)) Convert(color);
    return bytes_;
  }

 private:
  [[gnu::noinline]] void Convert(const Color& color) {
    last_ = color;
    bytes_ = ToBytes(color * tint_);
  }

  Color tint_;
  Color last_ = kWhite;
  Bytes4 bytes_;
};

// Past this many texels to a pixel a mipmapped picture would read its smaller levels; below it, filtering reads the
// full picture alone. Nearest-level mipmapping turns to the next level at the square root of two; the margin is for
// rounding. Sprites drawn at their art's scale in a window a little smaller than the canvas come to some 1.33, and
// levels made for them would never be read.
constexpr float kMinifiedTexelsPerPixel = 1.4f;

// Whether the triangle of `first` and the two vertices after it in the indices shows its picture smaller than its
// size, as the GPU's level of detail would find: the longer of the texel steps along a pixel across and down.
bool DrawnSmaller(const Mesh& mesh, std::size_t first, const Affine& toWorld, Vec2 textureSize, float pixelsPerUnit) {
  if (first + 2 >= mesh.indices.size()) return false;
  const auto corner = [&](std::size_t i) { return mesh.vertices[mesh.indices[first + i]]; };
  const Vertex a = corner(0), b = corner(1), c = corner(2);
  const Vec2 origin = toWorld * a.position;
  const Vec2 e1 = toWorld * b.position - origin, e2 = toWorld * c.position - origin;
  const Vec2 f1 = (b.uv - a.uv) * textureSize, f2 = (c.uv - a.uv) * textureSize;
  const float area = e1.x * e2.y - e2.x * e1.y;
  if (std::abs(area) < 1e-6f) return false;
  const Vec2 alongX = (f1 * e2.y - f2 * e1.y) / area;
  const Vec2 alongY = (f2 * e1.x - f1 * e2.x) / area;
  const float texelsPerUnit =
      std::sqrt(std::max(alongX.x * alongX.x + alongX.y * alongX.y, alongY.x * alongY.x + alongY.y * alongY.y));
  return texelsPerUnit > kMinifiedTexelsPerPixel * pixelsPerUnit;
}

// The buffers are made this large and written once with the painter: a party setting or a deck paints up to some
// 7,300 corners, and a window's first frames would otherwise grow them and fault in their fresh pages as the player
// waits. It stays below the large pages, which hold three times as many and would cost the lobby the rest.
constexpr std::size_t kCornersAhead = 8192;
constexpr std::size_t kIndicesAhead = kCornersAhead / 4 * 6;
static_assert(!OnLargePages<GpuVertex>::IsLarge(kCornersAhead));

// Doubled, as a vector grows, but onto large pages only for a frame that needs them, and then to as many corners as
// they hold. A doubling past them for fewer corners would have a window's first frame fault in a whole fresh large
// page, which often costs it milliseconds more than the small pages that its corners fill.
std::size_t GrownCapacity(std::size_t needed, std::size_t capacity) {
  constexpr std::size_t kMostBelowLargePages = (kLargePage / 8 * 3 - 1) / sizeof(GpuVertex);
  const std::size_t doubled = std::max(needed, 2 * capacity);
  if (!OnLargePages<GpuVertex>::IsLarge(doubled)) return doubled;
  if (!OnLargePages<GpuVertex>::IsLarge(needed)) return kMostBelowLargePages;
  return InLargePages(doubled * sizeof(GpuVertex)) / sizeof(GpuVertex);
}

}  // namespace

struct Painter::Parts {
  std::map<Features, GLuint> programs;
  std::vector<GpuVertex, OnLargePages<GpuVertex>> vertices;
  std::vector<std::uint32_t, Unwritten<std::uint32_t>> indices;
  std::vector<Batch> batches;
  std::vector<GpuVertex> prototypes;
  // The vertices are kept from frame to frame, so that a frame can find the last one's where they were.
  std::size_t vertexCount = 0;
  std::uint64_t frame = 0;
  std::uint64_t lastFrame = 0;
  float pixelsPerUnit = 1;

  // The texture's unit in the last batch, which is a new one starting at `firstIndex` if the old could not take it.
  std::uint8_t Reserve(Texture* texture, const Features& needs, bool exclusive, std::size_t firstIndex) {
    const auto takes = [&](const Batch& batch) {
      if (exclusive || batch.exclusive) return batch.features == needs && batch.textures[0] == texture;
      return !texture || std::ranges::count(batch.textures, texture) > 0 || !batch.textures.back();
    };
    if (batches.empty() || !takes(batches.back())) batches.push_back({.firstIndex = firstIndex});

    Batch& batch = batches.back();
    batch.exclusive |= exclusive;
    batch.features.shapes |= needs.shapes;
    batch.features.extras |= needs.extras;
    batch.features.filter |= needs.filter;
    if (!texture) return kNoTexture;
    for (int unit = 0; unit < batch.features.units; ++unit) {
      if (batch.textures[unit] == texture) return unit;
    }
    batch.textures[batch.features.units] = texture;
    return batch.features.units++;
  }

  // Writes each corner once, from what the corners of its paint share.
  void Place(const Mesh& mesh, const Painter::State& state, std::uint8_t unit, GpuVertex* placed) {
    prototypes.clear();
    for (int i = 0; i < mesh.paints.size(); ++i) {
      const Paint& paint = mesh.paints[i];
      prototypes.push_back(Prototype(mesh, i, paint.effect ? *paint.effect : state.effect, state));
    }
    if (mesh.paints.size() == 1) prototypes[0].modes[0] = unit;
    Colours colours(state.tint);
    for (const Vertex& vertex : mesh.vertices) {
      GpuVertex& written = *placed++;
      written = prototypes[vertex.paint];
      written.position = ToFloats(state.toWorld * vertex.position);
      written.uv = ToFloats(vertex.uv);
      written.color = colours.Of(vertex.color);
    }
  }

  // A kept mesh's corners under a new tint.
  static void Recolour(const Mesh& mesh, Color tint, GpuVertex* placed, Kept& kept) {
    const std::span<const Vertex> vertices = mesh.vertices;
    if (kept.runs_ != Kept::kRunsUnknown && kept.runs_ != Kept::kTooManyRuns) {
      std::size_t start = 0;
      for (std::size_t run = 0; run < kept.runs_; ++run) {
        const Bytes4 bytes = ToBytes(vertices[start].color * tint);
        const std::size_t end = kept.runEnds_[run];
        for (std::size_t i = start; i < end; ++i) placed[i].color = bytes;
        start = end;
      }
      return;
    }
    Colours colours(tint);
    if (kept.runs_ == Kept::kTooManyRuns) {
      for (std::size_t i = 0; i < vertices.size(); ++i) placed[i].color = colours.Of(vertices[i].color);
      return;
    }
    std::size_t runs = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      if (i > 0 && !SameBits(vertices[i].color, vertices[i - 1].color)) {
        if (runs < Kept::kRuns) kept.runEnds_[runs] = static_cast<std::uint32_t>(i);
        ++runs;
      }
      placed[i].color = colours.Of(vertices[i].color);
    }
    if (vertices.empty()) return;
    if (runs < Kept::kRuns) kept.runEnds_[runs] = static_cast<std::uint32_t>(vertices.size());
    kept.runs_ = static_cast<std::uint8_t>(std::min(runs + 1, std::size_t{Kept::kTooManyRuns}));
  }

  // Mixed batches are rounded up to a few programs, since each takes a moment to compile.
  GLuint ProgramFor(const Batch& batch) {
    Features features = batch.features;
    if (!batch.exclusive) {
      features.shapes = true;
      features.units = std::bit_ceil<unsigned>(std::max(features.units, 2));
    }
    GLuint& program = programs[features];
    if (!program) program = MakeProgram(features);
    return program;
  }

  void Draw(const Batch& batch, std::size_t endIndex) {
    glUseProgram(ProgramFor(batch));
    for (int unit = 0; unit < batch.features.units; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      batch.textures[unit]->Bind();
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(endIndex - batch.firstIndex), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(batch.firstIndex * sizeof(std::uint32_t)));
    ++FrameStats().drawCalls;
  }
};

// The GL objects end with the context.
Painter::Painter() : parts_(std::make_unique<Parts>()) {
  parts_->vertices.resize(kCornersAhead);
  std::memset(parts_->vertices.data(), 0, kCornersAhead * sizeof(GpuVertex));
  parts_->indices.resize(kIndicesAhead);
  std::ranges::fill(parts_->indices, 0);
  parts_->indices.clear();
  // A driver that refuses our shaders should say so now, not in every frame.
  parts_->ProgramFor({});
  currentContext = ++paintersMade;
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  std::array<GLuint, 2> buffers;
  glGenBuffers(buffers.size(), buffers.data());
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  DescribeVertices();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

Painter::~Painter() { currentContext = 0; }

int Painter::ContextId() { return currentContext; }

void Painter::Begin(float pixelsPerUnit) {
  static std::uint64_t frames = 0;
  parts_->pixelsPerUnit = pixelsPerUnit;
  parts_->lastFrame = std::exchange(parts_->frame, ++frames);
  parts_->vertexCount = 0;
  parts_->indices.clear();
  parts_->batches.clear();
}

void Painter::Add(const Mesh& mesh, const State& state, Kept* kept) {
  Parts& parts = *parts_;
  const auto effectOf = [&](const Paint& paint) -> const Effect& {
    return paint.effect ? *paint.effect : state.effect;
  };
  const std::size_t base = parts.vertexCount;
  const std::size_t vertexCount = mesh.vertices.size();
  // What lies below `base` is this frame's: corners kept higher up are still there.
  const bool isKept = kept && kept->frame_ != 0 && kept->frame_ == parts.lastFrame && kept->count_ == vertexCount &&
                      kept->first_ >= base && SamePlace(kept->state_, state);
  if (!isKept) Check(mesh);

  const std::size_t firstIndex = parts.indices.size();
  const auto unitFor = [&](int paintIndex, std::size_t at) {
    const Paint& paint = mesh.paints[paintIndex];
    if (Texture* texture = paint.texture.Get();
        texture && paint.kind == Paint::Kind::Picture && !texture->IsDrawnSmaller() &&
        DrawnSmaller(mesh, at - firstIndex, state.toWorld, texture->Size(), parts.pixelsPerUnit)) {
      texture->DrawnSmaller();
    }
    const Features needs = FeaturesOf(paint, effectOf(paint), state.clip);
    return parts.Reserve(paint.texture.Get(), needs,
                         needs.filter || (state.isLarge && paint.kind != Paint::Kind::Glyph), at);
  };
  // Most meshes have one paint, whose unit then goes into its prototype and needs no look at the indices.
  const bool onePaint = mesh.paints.size() == 1;
  const std::uint8_t unit = onePaint && !mesh.indices.empty() ? unitFor(0, firstIndex) : kNoTexture;

  parts.vertexCount = base + vertexCount;
  if (parts.vertices.capacity() < parts.vertexCount) {
    parts.vertices.reserve(GrownCapacity(parts.vertexCount, parts.vertices.capacity()));
  }
  if (parts.vertices.size() < parts.vertexCount) parts.vertices.resize(parts.vertexCount);
  GpuVertex* placed = parts.vertices.data() + base;
  if (isKept) {
    ++FrameStats().meshesKept;
    if (kept->first_ != base)
      std::memmove(placed, parts.vertices.data() + kept->first_, vertexCount * sizeof(GpuVertex));
    if (kept->state_.tint != state.tint) Parts::Recolour(mesh, state.tint, placed, *kept);
    if (onePaint && unit != kept->unit_) {
      for (std::size_t i = 0; i < vertexCount; ++i) placed[i].modes[0] = unit;
    }
  } else {
    parts.Place(mesh, state, unit, placed);
    if (kept) kept->runs_ = Kept::kRunsUnknown;
  }

  if (!onePaint) {
    // Checked above, or unchanged since: a byte written through `placed` would otherwise reload the vectors' bounds.
    const std::uint32_t* const indices = mesh.indices.data();
    const Vertex* const vertices = mesh.vertices.data();
    const std::size_t indexCount = mesh.indices.size();
    int lastPaint = -1;
    std::uint8_t paintUnit = kNoTexture;
    for (std::size_t i = 0; i < indexCount; ++i) {
      const std::uint32_t index = indices[i];
      if (const int paintIndex = vertices[index].paint; paintIndex != lastPaint) {
        paintUnit = unitFor(paintIndex, firstIndex + i);
        lastPaint = paintIndex;
      }
      placed[index].modes[0] = paintUnit;
    }
  }
  parts.indices.resize(firstIndex + mesh.indices.size());
  const auto first = static_cast<std::uint32_t>(base);
  std::ranges::transform(mesh.indices, parts.indices.begin() + firstIndex,
                         [first](std::uint32_t index) { return first + index; });
  if (!kept) return;
  kept->frame_ = parts.frame;
  kept->first_ = base;
  kept->count_ = vertexCount;
  kept->unit_ = unit;
  kept->state_ = state;
}

std::uint64_t Painter::Fingerprint() {
  const Parts& parts = *parts_;
  XXH64_state_t* state = XXH64_createState();
  XXH64_reset(state, 0);
  const auto add = [&](const auto& value) { XXH64_update(state, &value, sizeof value); };
  XXH64_update(state, parts.vertices.data(), parts.vertexCount * sizeof(GpuVertex));
  XXH64_update(state, parts.indices.data(), parts.indices.size() * sizeof(std::uint32_t));
  for (const Batch& batch : parts.batches) {
    add(batch.firstIndex);
    add(batch.exclusive);
    add(batch.features.units);
    add(batch.features.shapes);
    add(batch.features.extras);
    add(batch.features.filter);
    for (Texture* texture : batch.textures) {
      if (!texture) continue;
      // A video's next picture comes in here.
      if (texture->beforeDrawing) texture->beforeDrawing();
      texture->MarkShown();
      add(texture->Version());
    }
  }
  const std::uint64_t fingerprint = XXH64_digest(state);
  XXH64_freeState(state);
  return fingerprint;
}

void Painter::Finish() {
  Parts& parts = *parts_;
  glBufferData(GL_ARRAY_BUFFER, parts.vertexCount * sizeof(GpuVertex), parts.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, parts.indices.size() * sizeof(std::uint32_t), parts.indices.data(),
               GL_STREAM_DRAW);
  for (std::size_t i = 0; i < parts.batches.size(); ++i) {
    parts.Draw(parts.batches[i], i + 1 < parts.batches.size() ? parts.batches[i + 1].firstIndex : parts.indices.size());
  }
  FrameStats().vertices += parts.vertexCount;
}

}  // namespace kest
