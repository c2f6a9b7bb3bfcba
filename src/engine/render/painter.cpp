#include "engine/render/painter.h"

#include <GLES3/gl3.h>

#include "engine/render/font.h"
#include "engine/render/frame_stats.h"
#include "engine/render/mesh.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"

namespace kest {
namespace {

using Bytes4 = std::array<std::uint8_t, 4>;
using Floats4 = std::array<float, 4>;

constexpr std::uint8_t kNoTexture = shaders::kTextureUnits;
constexpr std::uint8_t kAdditiveFlag = 4;

int paintersMade = 0;
int currentContext = 0;

// The fields are explained in shaders.h.
struct GpuVertex {
  Vec2 position;
  Vec2 uv;
  Bytes4 color;
  Bytes4 recolor;
  Bytes4 modes;
  Floats4 shape;
  Floats4 levels;
  Rect clip;
  Rect roundClip;
};

struct Batch {
  bool filtered = false;
  std::size_t firstIndex = 0;
  int textureCount = 0;
  std::array<Texture*, shaders::kTextureUnits> textures{};
};

Bytes4 ToBytes(const Color& color) {
  const auto byte = [](float channel) -> std::uint8_t {
    return channel > 0 ? std::min(channel, 1.0f) * 255 + 0.5f : 0;
  };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

GLuint Compile(GLenum type, std::initializer_list<const char*> sources) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.begin(), nullptr);
  glCompileShader(shader);
  return shader;
}

GLuint MakeProgram(const char* sampling, int textureUnits) {
  const GLuint program = glCreateProgram();
  for (const GLuint shader : {Compile(GL_VERTEX_SHADER, {shaders::kHeader, shaders::kVertex}),
                              Compile(GL_FRAGMENT_SHADER, {shaders::kHeader, sampling, shaders::kFragment})}) {
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::array<char, 1024> message{};
    glGetProgramInfoLog(program, message.size(), nullptr, message.data());
    throw std::runtime_error(std::string("The graphics driver refused a shader: ") + message.data());
  }
  glUseProgram(program);
  std::array<GLint, shaders::kTextureUnits> units;
  std::iota(units.begin(), units.end(), 0);
  glUniform1iv(glGetUniformLocation(program, "pages"), textureUnits, units.data());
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
      .clip = state.clip.rect,
      .roundClip = state.clip.roundRect,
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

}  // namespace

struct Painter::Parts {
  GLuint plainProgram = MakeProgram(shaders::kPlainSampling, shaders::kTextureUnits);
  GLuint filteredProgram = 0;
  std::vector<GpuVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Batch> batches;
  std::vector<GpuVertex> prototypes;

  // The texture's unit in the last batch, which is a new one if the old could not take it.
  std::uint8_t Reserve(Texture* texture, bool filtered) {
    if (!batches.empty() && batches.back().filtered == filtered) {
      if (!texture) return kNoTexture;
      Batch& batch = batches.back();
      for (int unit = 0; unit < batch.textureCount; ++unit) {
        if (batch.textures[unit] == texture) return unit;
      }
      if (batch.textureCount < (filtered ? 1 : shaders::kTextureUnits)) {
        batch.textures[batch.textureCount] = texture;
        return batch.textureCount++;
      }
    }
    batches.push_back({.filtered = filtered, .firstIndex = indices.size()});
    return Reserve(texture, filtered);
  }

  void Draw(const Batch& batch, std::size_t endIndex) {
    if (batch.filtered && !filteredProgram) filteredProgram = MakeProgram(shaders::kFilteredSampling, 1);
    glUseProgram(batch.filtered ? filteredProgram : plainProgram);
    for (int unit = 0; unit < batch.textureCount; ++unit) {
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

void Painter::Begin() {
  parts_->vertices.clear();
  parts_->indices.clear();
  parts_->batches.clear();
}

void Painter::Add(const Mesh& mesh, const State& state) {
  Parts& parts = *parts_;
  const auto effectOf = [&](const Paint& paint) -> const Effect& {
    return paint.effect ? *paint.effect : state.effect;
  };
  parts.prototypes.clear();
  for (int i = 0; i < mesh.paints.size(); ++i) {
    parts.prototypes.push_back(Prototype(mesh, i, effectOf(mesh.paints[i]), state));
  }

  const auto base = static_cast<std::uint32_t>(parts.vertices.size());
  for (const Vertex& vertex : mesh.vertices) {
    GpuVertex& placed = parts.vertices.emplace_back(parts.prototypes.at(vertex.paint));
    placed.position = state.toWorld * vertex.position;
    placed.uv = vertex.uv;
    placed.color = ToBytes(vertex.color * state.tint);
  }

  int lastPaint = -1;
  std::uint8_t unit = kNoTexture;
  for (const std::uint32_t index : mesh.indices) {
    if (const int paintIndex = mesh.vertices.at(index).paint; paintIndex != lastPaint) {
      const Paint& paint = mesh.paints[paintIndex];
      unit = parts.Reserve(paint.texture.Get(), NeedsFilter(paint, effectOf(paint)));
      lastPaint = paintIndex;
    }
    parts.vertices[base + index].modes[0] = unit;
    parts.indices.push_back(base + index);
  }
}

void Painter::Finish() {
  Parts& parts = *parts_;
  glBufferData(GL_ARRAY_BUFFER, parts.vertices.size() * sizeof(GpuVertex), parts.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, parts.indices.size() * sizeof(std::uint32_t), parts.indices.data(),
               GL_STREAM_DRAW);
  for (std::size_t i = 0; i < parts.batches.size(); ++i) {
    parts.Draw(parts.batches[i], i + 1 < parts.batches.size() ? parts.batches[i + 1].firstIndex : parts.indices.size());
  }
  FrameStats().vertices += parts.vertices.size();
}

}  // namespace kest
