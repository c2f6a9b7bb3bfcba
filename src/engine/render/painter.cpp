#include "engine/render/painter.h"

#include <GLES3/gl3.h>
#include <fmt/core.h>
#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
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

// What the corners of one paint share, all but their first bytes, held in registers while it is written into corner
// after corner: as arrays it would be read again from memory for each.
class Shared {
 public:
  Shared(const GpuVertex& prototype, std::uint8_t unit) {
    std::array<std::byte, kBytes> bytes;
    std::memcpy(bytes.data(), reinterpret_cast<const std::byte*>(&prototype) + kFirst, kBytes);
    bytes[offsetof(GpuVertex, modes) - kFirst] = static_cast<std::byte>(unit);
    std::memcpy(&head_, bytes.data(), sizeof head_);
    std::memcpy(&shape_, bytes.data() + kShape, sizeof(Lanes));
    std::memcpy(&levels_, bytes.data() + kShape + sizeof(Lanes), sizeof(Lanes));
    std::memcpy(&clip_, bytes.data() + kShape + 2 * sizeof(Lanes), sizeof(Lanes));
    std::memcpy(&roundClip_, bytes.data() + kShape + 3 * sizeof(Lanes), sizeof(Lanes));
  }

  void WriteTo(GpuVertex& vertex) const {
    std::byte* const place = reinterpret_cast<std::byte*>(&vertex) + kFirst;
    std::memcpy(place, &head_, sizeof head_);
    std::memcpy(place + kShape, &shape_, sizeof(Lanes));
    std::memcpy(place + kShape + sizeof(Lanes), &levels_, sizeof(Lanes));
    std::memcpy(place + kShape + 2 * sizeof(Lanes), &clip_, sizeof(Lanes));
    std::memcpy(place + kShape + 3 * sizeof(Lanes), &roundClip_, sizeof(Lanes));
  }

 private:
  using Lanes = float __attribute__((vector_size(16)));
  // The colour to recolour with and the modes, then four times four floats.
  static constexpr std::size_t kFirst = offsetof(GpuVertex, recolor);
  static constexpr std::size_t kShape = offsetof(GpuVertex, shape) - kFirst;
  static constexpr std::size_t kBytes = sizeof(GpuVertex) - kFirst;
  static_assert(kShape == sizeof(std::uint64_t) && kBytes == kShape + 4 * sizeof(Lanes));

  std::uint64_t head_;
  Lanes shape_, levels_, clip_, roundClip_;
};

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

// All four channels at once and without a branch: what is not above 0, a NaN too, becomes 0.5 and so 0, and the rest
// is clamped and rounded as one channel would be.
Bytes4 ToBytes(const Color& color) {
  using Floats = float __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(16)));
  const Floats zero = {}, one = zero + 1;
  Floats channels = {color.r, color.g, color.b, color.a};
  channels = channels > zero ? channels : zero;
  channels = one < channels ? one : channels;
  using Narrow = std::uint8_t __attribute__((vector_size(4)));
  const Narrow narrow = __builtin_convertvector(__builtin_convertvector(channels * 255 + 0.5f, Ints), Narrow);
  return std::bit_cast<Bytes4>(narrow);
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

// Checked before anything is added, so that a faulty mesh leaves no half-written vertices behind. The largest paint
// and index are found without a branch a value, and a negative paint is a large one.
void Check(const Mesh& mesh) {
  unsigned highestPaint = 0;
  for (const Vertex& vertex : mesh.vertices) highestPaint = std::max(highestPaint, static_cast<unsigned>(vertex.paint));
  if (!mesh.vertices.empty() && highestPaint >= mesh.paints.size()) throw std::out_of_range("a vertex names no paint");
  std::uint32_t highestIndex = 0;
  for (const std::uint32_t index : mesh.indices) highestIndex = std::max(highestIndex, index);
  if (!mesh.indices.empty() && highestIndex >= mesh.vertices.size())
    throw std::out_of_range("an index names no vertex");
}

// Compared as bits, sixteen bytes at a time with no branch but the last, rather than with a branch a float. Equal
// values of other bits, as 0 and -0, only cost painting the corners anew, and equal bits paint the same corners.
bool SameBytes(const void* one, const void* other, std::size_t count) {
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  const auto lanesAt = [](const void* bytes, std::size_t at) {
    Lanes lanes;
    std::memcpy(&lanes, static_cast<const std::byte*>(bytes) + at, sizeof lanes);
    return lanes;
  };
  // The last sixteen bytes overlap those before, if need be.
  Lanes differ = lanesAt(one, count - sizeof(Lanes)) ^ lanesAt(other, count - sizeof(Lanes));
  for (std::size_t at = 0; at + sizeof(Lanes) < count; at += sizeof(Lanes)) {
    differ |= lanesAt(one, at) ^ lanesAt(other, at);
  }
  return (differ[0] | differ[1] | differ[2] | differ[3]) == 0;
}

bool SameBits(const Color& one, const Color& other) { return std::memcmp(&one, &other, sizeof(Color)) == 0; }

// Whether corners painted under `before` stand where `now` puts them, the tint apart: the placement, and the clip,
// blend and effect, which lie side by side.
bool SamePlace(const Painter::State& before, const Painter::State& now) {
  using State = Painter::State;
  constexpr std::size_t kClip = offsetof(State, clip);
  constexpr std::size_t kEnd = offsetof(State, effect) + sizeof(Effect);
  static_assert(sizeof(Affine) == 6 * sizeof(float) && offsetof(State, toWorld) == 0 && kClip >= 16 &&
                    offsetof(State, blend) == kClip + 9 * sizeof(float) &&
                    offsetof(State, effect) == offsetof(State, blend) + sizeof(Blend) &&
                    sizeof(Effect) == 9 * sizeof(float),
                "compared as bits, so without padding");
  const auto* first = reinterpret_cast<const std::byte*>(&before);
  const auto* second = reinterpret_cast<const std::byte*>(&now);
  return SameBytes(first, second, sizeof(Affine)) && SameBytes(first + kClip, second + kClip, kEnd - kClip);
}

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
  // The vertices and indices are kept from frame to frame, so that a frame can find the last one's where they were:
  // what lies past the counts is the last frame's.
  std::size_t vertexCount = 0;
  std::size_t indexCount = 0;
  std::uint64_t frame = 0;
  std::uint64_t lastFrame = 0;
  float pixelsPerUnit = 1;

  // The texture's unit in the last batch, which is a new one starting at `firstIndex` if the old could not take it.
  // Units are handed out in order, so a batch's textures past its count are null.
  std::uint8_t Reserve(Texture* texture, const Features& needs, bool exclusive, std::size_t firstIndex) {
    int found = -1;
    const auto takes = [&](const Batch& batch) {
      if (texture) {
        const auto used = std::span(batch.textures).first(batch.features.units);
        if (const auto at = std::ranges::find(used, texture); at != used.end()) found = at - used.begin();
      }
      if (exclusive || batch.exclusive) return batch.features == needs && batch.textures[0] == texture;
      return !texture || found >= 0 || batch.features.units < shaders::kTextureUnits;
    };
    if (batches.empty() || !takes(batches.back())) {
      batches.push_back({.firstIndex = firstIndex});
      found = -1;
    }

    Batch& batch = batches.back();
    batch.exclusive |= exclusive;
    batch.features.shapes |= needs.shapes;
    batch.features.extras |= needs.extras;
    batch.features.filter |= needs.filter;
    if (!texture) return kNoTexture;
    if (found >= 0) return found;
    batch.textures[batch.features.units] = texture;
    return batch.features.units++;
  }

  // Writes each corner once, from what the corners of its paint share, and notes where their colours change.
  void Place(const Mesh& mesh, const Painter::State& state, std::uint8_t unit, GpuVertex* placed, Kept* kept) {
    if (mesh.paints.size() == 1) {
      const Paint& paint = mesh.paints[0];
      const Shared shared(Prototype(mesh, 0, paint.effect ? *paint.effect : state.effect, state), unit);
      PlaceByRuns(mesh, state, placed, kept, [shared](const Vertex&, GpuVertex& written) { shared.WriteTo(written); });
      return;
    }
    prototypes.clear();
    for (int i = 0; i < mesh.paints.size(); ++i) {
      const Paint& paint = mesh.paints[i];
      prototypes.push_back(Prototype(mesh, i, paint.effect ? *paint.effect : state.effect, state));
    }
    const GpuVertex* const shared = prototypes.data();
    PlaceByRuns(mesh, state, placed, kept,
                [&](const Vertex& vertex, GpuVertex& written) { written = shared[vertex.paint]; });
  }

  // A run of one colour at a time, so that nothing is called while a run is written and what its corners share stays
  // in registers. `share` writes all but the position, the texture coordinates and the colour.
  template <class Share>
  static void PlaceByRuns(const Mesh& mesh, const Painter::State& state, GpuVertex* placed, Kept* kept,
                          const Share& share) {
    const std::span<const Vertex> vertices = mesh.vertices;
    // Copied, since a corner written could otherwise be the state, to be read again.
    const Affine toWorld = state.toWorld;
    std::size_t runs = 0;
    std::array<std::uint32_t, Kept::kRuns> runEnds{};
    for (std::size_t i = 0; i < vertices.size();) {
      const Color colour = vertices[i].color;
      const Bytes4 bytes = ToBytes(colour * state.tint);
      do {
        const Vertex& vertex = vertices[i];
        GpuVertex& written = placed[i];
        share(vertex, written);
        written.position = ToFloats(toWorld * vertex.position);
        written.uv = ToFloats(vertex.uv);
        written.color = bytes;
      } while (++i < vertices.size() && SameBits(vertices[i].color, colour));
      if (runs < Kept::kRuns) runEnds[runs] = static_cast<std::uint32_t>(i);
      ++runs;
    }
    if (!kept) return;
    kept->runEnds_ = runEnds;
    kept->runs_ = static_cast<std::uint8_t>(std::min(runs, std::size_t{Kept::kTooManyRuns}));
  }

  // A kept mesh's corners under a new tint, by the runs found when they were placed.
  static void Recolour(const Mesh& mesh, Color tint, GpuVertex* placed, const Kept& kept) {
    const std::span<const Vertex> vertices = mesh.vertices;
    if (kept.runs_ == Kept::kTooManyRuns) {
      Colours colours(tint);
      for (std::size_t i = 0; i < vertices.size(); ++i) placed[i].color = colours.Of(vertices[i].color);
      return;
    }
    std::size_t start = 0;
    for (std::size_t run = 0; run < kept.runs_; ++run) {
      const Bytes4 bytes = ToBytes(vertices[start].color * tint);
      const std::size_t end = kept.runEnds_[run];
      for (std::size_t i = start; i < end; ++i) placed[i].color = bytes;
      start = end;
    }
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
  parts_->indexCount = 0;
  parts_->batches.clear();
}

void Painter::Add(const Mesh& mesh, const State& state, Kept* kept) {
  Parts& parts = *parts_;
  const auto effectOf = [&](const Paint& paint) -> const Effect& {
    return paint.effect ? *paint.effect : state.effect;
  };
  const std::size_t base = parts.vertexCount;
  const std::size_t firstIndex = parts.indexCount;
  const std::size_t vertexCount = mesh.vertices.size();
  const std::size_t indexCount = mesh.indices.size();
  // A mesh added before and not changed since was checked then.
  const bool unchanged = kept && kept->frame_ != 0 && kept->count_ == vertexCount && kept->indexCount_ == indexCount;
  if (!unchanged) Check(mesh);
  // What lies below `base` is this frame's: corners kept higher up are still there, and so are indices.
  const bool isKept =
      unchanged && kept->frame_ == parts.lastFrame && kept->first_ >= base && SamePlace(kept->state_, state);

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
  const std::uint8_t unit = onePaint && indexCount > 0 ? unitFor(0, firstIndex) : kNoTexture;

  parts.vertexCount = base + vertexCount;
  if (parts.vertices.capacity() < parts.vertexCount) {
    parts.vertices.reserve(GrownCapacity(parts.vertexCount, parts.vertices.capacity()));
  }
  if (parts.vertices.size() < parts.vertexCount) parts.vertices.resize(parts.vertexCount);
  parts.indexCount = firstIndex + indexCount;
  if (parts.indices.size() < parts.indexCount) parts.indices.resize(parts.indexCount);
  GpuVertex* placed = parts.vertices.data() + base;
  if (isKept) {
    ++FrameStats().meshesKept;
    if (kept->first_ != base)
      std::memmove(placed, parts.vertices.data() + kept->first_, vertexCount * sizeof(GpuVertex));
    if (!SameBits(kept->state_.tint, state.tint)) Parts::Recolour(mesh, state.tint, placed, *kept);
    if (onePaint && unit != kept->unit_) {
      for (std::size_t i = 0; i < vertexCount; ++i) placed[i].modes[0] = unit;
    }
  } else {
    parts.Place(mesh, state, unit, placed, kept);
  }

  // Checked above, or unchanged since: a byte written through `placed` would otherwise reload the vectors' bounds.
  const std::uint32_t* const indices = mesh.indices.data();
  if (!onePaint) {
    const Vertex* const vertices = mesh.vertices.data();
    const auto write = [&](std::size_t from, std::size_t to, std::uint8_t paintUnit) {
      for (std::size_t i = from; i < to; ++i) placed[indices[i]].modes[0] = paintUnit;
    };
    if (isKept && kept->turns_ != Kept::kTooManyTurns) {
      // The same turns as the frame before: the corners need their units again only where one changed.
      const std::span turns = std::span(kept->turnsAt_).first(kept->turns_);
      bool changed = false;
      for (Kept::Turn& turn : turns) {
        const std::uint8_t now = unitFor(turn.paint, firstIndex + turn.at);
        changed |= now != std::exchange(turn.unit, now);
      }
      for (std::size_t t = 0; changed && t < turns.size(); ++t) {
        write(turns[t].at, t + 1 < turns.size() ? turns[t + 1].at : indexCount, turns[t].unit);
      }
    } else {
      std::size_t turns = 0;
      int lastPaint = -1;
      std::uint8_t paintUnit = kNoTexture;
      for (std::size_t i = 0; i < indexCount; ++i) {
        const std::uint32_t index = indices[i];
        if (const int paintIndex = vertices[index].paint; paintIndex != lastPaint) [[unlikely]] {
          paintUnit = unitFor(paintIndex, firstIndex + i);
          lastPaint = paintIndex;
          if (turns < Kept::kTurns && paintIndex <= std::numeric_limits<std::uint16_t>::max()) {
            if (kept)
              kept->turnsAt_[turns] = {static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(paintIndex),
                                       paintUnit};
            ++turns;
          } else {
            turns = Kept::kTooManyTurns;
          }
        }
        placed[index].modes[0] = paintUnit;
      }
      if (kept) kept->turns_ = static_cast<std::uint8_t>(turns);
    }
  }
  // Indices where they were, for corners where they were, are still right.
  if (!isKept || kept->firstIndex_ != firstIndex || kept->first_ != base) {
    const auto first = static_cast<std::uint32_t>(base);
    std::uint32_t* const written = parts.indices.data() + firstIndex;
    for (std::size_t i = 0; i < indexCount; ++i) written[i] = first + indices[i];
  }
  if (!kept) return;
  kept->frame_ = parts.frame;
  kept->first_ = base;
  kept->count_ = vertexCount;
  kept->firstIndex_ = firstIndex;
  kept->indexCount_ = indexCount;
  kept->unit_ = unit;
  kept->state_ = state;
}

std::uint64_t Painter::Fingerprint() {
  const Parts& parts = *parts_;
  XXH64_state_t* state = XXH64_createState();
  XXH64_reset(state, 0);
  const auto add = [&](const auto& value) { XXH64_update(state, &value, sizeof value); };
  XXH64_update(state, parts.vertices.data(), parts.vertexCount * sizeof(GpuVertex));
  XXH64_update(state, parts.indices.data(), parts.indexCount * sizeof(std::uint32_t));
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
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, parts.indexCount * sizeof(std::uint32_t), parts.indices.data(), GL_STREAM_DRAW);
  for (std::size_t i = 0; i < parts.batches.size(); ++i) {
    parts.Draw(parts.batches[i], i + 1 < parts.batches.size() ? parts.batches[i + 1].firstIndex : parts.indexCount);
  }
  FrameStats().vertices += parts.vertexCount;
}

}  // namespace kest
