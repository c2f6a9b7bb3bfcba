#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/bitmap.h"

namespace kest {

// A picture to draw with. It is decoded and uploaded only when a frame that shows it is drawn.
// Texture coordinates run from (0, 0) at the top left to (1, 1) at the bottom right.
class Texture {
 public:
  // The shared picture at an asset path, whose extension may be left out. Null when there is none; a broken one also
  // logs an error.
  static Ref<Texture> Find(std::string_view assetPath);
  // For Resources::Load: reads it anew.
  static Ref<Texture> Load(std::string_view assetPath);
  // From the bytes of a picture file; null when they are none. `name` appears in errors.
  static Ref<Texture> FromFileBytes(std::string name, std::string bytes);

  Texture(std::string name, Vec2 size, std::string fileBytes);
  // An SVG drawn from the reading that measured it, however often its GPU copy is made again.
  Texture(std::string name, SvgDrawing drawing);
  // A picture from a file that a worker has decoded already: its pixels go once they reach the GPU, and the file's
  // bytes are kept to decode it again, as for any picture from a file.
  Texture(std::string name, Bitmap decoded, std::string fileBytes);
  explicit Texture(Bitmap bitmap);
  // An empty square page of one byte to a pixel, for glyphs.
  explicit Texture(int side);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& Name() const { return name_; }
  // In pixels.
  Vec2 Size() const { return size_; }
  // Replaces the picture, as a video does for each frame.
  void SetPixels(Bitmap bitmap);
  // Copies rows of `width` bytes into a glyph page.
  void WriteRegion(int x, int y, int width, std::span<const std::uint8_t> rows);

  // For the painter: binds the GPU's copy to the active unit, brought up to date.
  void Bind();
  // Differs from every other texture's, and changes with the pixels.
  std::uint64_t Version() const { return version_; }
  // For the painter: a picture from a file is mipmapped only once it is drawn small enough to read its smaller
  // levels, since they cost a third more memory.
  void DrawnSmaller() { drawnSmaller_ = true; }
  bool IsDrawnSmaller() const { return drawnSmaller_; }
  bool HasMipmaps() const { return mipmapped_; }
  // For the display: this frame shows the texture.
  void MarkShown() { shownAt_ = clock_; }
  // Whether the GPU holds a copy of it now.
  bool IsOnGpu() const;
  // What it holds in memory beside the GPU's copy: pixels, file bytes and glyph rows.
  std::size_t HeldBytes() const {
    return bitmap_.pixels.capacity() + fileBytes_.capacity() + page_.capacity() +
           (drawing_ ? drawing_->HeldBytes() : 0);
  }

  // Gives up the GPU's copies of pictures from files that no frame has shown for kForgottenAfterSeconds, such as the
  // pictures of a window that was closed; they are decoded again if shown once more. `now` is in seconds.
  static void ForgetUnshown(double now);
  static constexpr double kForgottenAfterSeconds = 60;

  // Whether it tiles outside 0 to 1, in place of repeating its edge.
  bool repeats = false;
  // Runs whenever the texture is about to be drawn, so that a video decodes only what is seen.
  std::function<void()> beforeDrawing;

 private:
  void UploadPicture();
  void MipmapIfDrawnSmaller();
  void ReleaseGpuCopy();
  void UploadWrittenRows(bool isNew);
  // A glyph page's rows that have bytes, from the top.
  int HeldRows() const;
  // A picture from a file, whose GPU copy can be made again from what it holds.
  bool IsFromFile() const { return !fileBytes_.empty() || drawing_; }

  std::string name_;
  Vec2 size_;
  std::string fileBytes_;
  std::optional<SvgDrawing> drawing_;
  Bitmap bitmap_;
  bool premultiplied_ = false;
  std::vector<std::uint8_t> page_;
  int firstWrittenRow_ = 0;
  int endWrittenRow_ = 0;
  unsigned gpuName_ = 0;
  int context_ = 0;
  bool stale_ = true;
  bool gpuRepeats_ = false;
  bool drawnSmaller_ = false;
  bool mipmapped_ = false;
  double shownAt_ = clock_;
  std::uint64_t version_ = NewVersion();

  static std::uint64_t NewVersion();
  static inline double clock_ = 0;
};

// By asset path; null for the empty text.
void ParseField(std::string_view text, Ref<Texture>& value);

}  // namespace kest
