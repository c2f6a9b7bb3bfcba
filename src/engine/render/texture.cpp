/*
 * Holds pictures and glyph pages and keeps the GPU's copy of each in step with them. Loading a
 * file only measures the picture; Bind uploads it when its GPU copy is missing or belongs to
 * another context, or when stale_ says the pixels changed. Pictures from files keep their bytes or
 * SVG drawing and drop decoded pixels, so ForgetUnshown can delete copies that went unseen and the
 * next Bind makes them again. Other bitmaps and pages have no such source and keep their pixels.
 */
#include "engine/render/texture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "engine/base/heap_reserve.h"
#include "engine/base/log.h"
#include "engine/render/painter.h"
#include "engine/resources/resources.h"

namespace kest {
namespace {

constexpr int kMipmapLevels = 2;
constexpr Color kBrokenColor{0.5f, 0.5f, 0.5f, 1};

// Scales colour by alpha, rounding to the nearest: 200 at alpha 128 becomes (25600 + 127) / 255 =
// 100. Must run once per bitmap, as a second pass would darken it again.
void Premultiply(std::span<std::uint8_t> pixels) {
  for (std::uint8_t *pixel = pixels.data(), *end = pixel + pixels.size(); pixel != end; pixel += 4) {
    if (pixel[3] == 255) continue;
    for (int channel = 0; channel < 3; ++channel) pixel[channel] = (pixel[channel] * pixel[3] + 127) / 255;
  }
}

template <class Decode>
Bitmap DecodeOrReport(const std::string& name, Decode&& decode) {
  try {
    return decode();
  } catch (const std::runtime_error& error) {
    LogError(name + ": " + error.what());
    // One grey pixel is drawn in place of a picture that fails to decode, while the texture's
    // size_ stays as measured.
    return Bitmap::Filled(1, 1, kBrokenColor);
  }
}

// Pictures from files, whose GPU copies can be given up and made again. A texture's last owner may let go of it on a
// worker.
struct Forgettable {
  std::mutex mutex;
  std::unordered_set<Texture*> textures;
  double lastSweep = 0;
};

Forgettable& Forgettables() {
  // Never destroyed, so that a texture that dies during program exit still finds the mutex.
  [[clang::no_destroy]] static Forgettable forgettable;
  return forgettable;
}

constexpr double kSweepSeconds = 1;

void SetWrapping(bool repeats) {
  for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
    glTexParameteri(GL_TEXTURE_2D, axis, repeats ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  }
}

}  // namespace

Ref<Texture> Texture::Find(std::string_view assetPath) { return Resources::Load<Texture>(assetPath); }

Ref<Texture> Texture::Load(std::string_view assetPath) {
  // The first path that can be read decides: if that picture is broken the load throws and tries
  // no further extension. The empty one comes last, for paths that bring their own.
  for (const char* extension : {".png", ".jpg", ".svg", ""}) {
    std::string path = std::string(assetPath) + extension;
    std::optional<std::string> bytes = Resources::Read(path);
    if (!bytes) continue;
    try {
      if (IsSvg(*bytes)) return MakeRef<Texture>(std::move(path), SvgDrawing(*bytes));
      const Vec2 size = MeasurePicture(*bytes);
      return MakeRef<Texture>(std::move(path), size, std::move(*bytes));
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(std::string("the picture is broken: ") + error.what());
    }
  }
  return nullptr;
}

Ref<Texture> Texture::FromFileBytes(std::string name, std::string bytes) {
  if (IsSvg(bytes)) {
    try {
      return MakeRef<Texture>(std::move(name), SvgDrawing(bytes));
    } catch (const std::runtime_error&) {
      return nullptr;
    }
  }
  const std::optional<Vec2> size = PictureSize(bytes);
  if (!size) return nullptr;
  return MakeRef<Texture>(std::move(name), *size, std::move(bytes));
}

Texture::Texture(std::string name, Vec2 size, std::string fileBytes)
    : name_(std::move(name)), size_(size), fileBytes_(std::move(fileBytes)) {}

// The member size_ is declared before drawing_, so the size is read before the drawing is moved
// from; the constructor below relies on the same order for its bitmap.
Texture::Texture(std::string name, SvgDrawing drawing)
    : name_(std::move(name)), size_(drawing.Size()), drawing_(std::move(drawing)) {}

Texture::Texture(std::string name, Bitmap decoded, std::string fileBytes)
    : name_(std::move(name)),
      size_(decoded.width, decoded.height),
      fileBytes_(std::move(fileBytes)),
      bitmap_(std::move(decoded)) {}

Texture::Texture(Bitmap bitmap) { SetPixels(std::move(bitmap)); }

// A page's bytes are reserved whole but zeroed only as glyphs reach their rows: zeroing 4 MB at once cost the window
// that first overflowed a page a millisecond.
Texture::Texture(int side) : size_(side, side) { page_.reserve(std::size_t(side) * side); }

Texture::~Texture() {
  if (IsFromFile()) {
    Forgettable& forgettable = Forgettables();
    const std::scoped_lock lock(forgettable.mutex);
    forgettable.textures.erase(this);
  }
  // A name from another context is left alone, since the present one may use that number for
  // another texture.
  if (gpuName_ && context_ == Painter::ContextId()) glDeleteTextures(1, &gpuName_);
}

bool Texture::IsOnGpu() const { return gpuName_ && context_ == Painter::ContextId() && Painter::ContextId() != 0; }

void Texture::ForgetUnshown(double now) {
  clock_ = now;
  Forgettable& forgettable = Forgettables();
  // A clock behind the last sweep is a new one, as when the main loop starts again: what the old one saw counts as
  // seen now, or nothing would be swept until the new clock caught up with the old.
  if (now < forgettable.lastSweep) {
    forgettable.lastSweep = now;
    const std::scoped_lock lock(forgettable.mutex);
    for (Texture* texture : forgettable.textures) texture->shownAt_ = std::min(texture->shownAt_, now);
  }
  if (now - forgettable.lastSweep < kSweepSeconds) return;
  forgettable.lastSweep = now;
  const std::scoped_lock lock(forgettable.mutex);
  // Shown at 100 s, a texture outlives a sweep at 159 and loses its copy in one at 160. It leaves
  // the set here, and Bind puts it back.
  const auto released = std::erase_if(forgettable.textures, [now](Texture* texture) {
    if (now - texture->shownAt_ < kForgottenAfterSeconds) return false;
    texture->ReleaseGpuCopy();
    return true;
  });
  // The driver's copies are large enough that the allocator would keep their pages for itself.
  if (released > 0) TrimHeap();
}

void Texture::ReleaseGpuCopy() {
  if (IsOnGpu()) glDeleteTextures(1, &gpuName_);
  gpuName_ = 0;
  // At 0 this makes the next Bind see a new context, so it uploads in full without stale_ being
  // set.
  context_ = 0;
  mipmapped_ = false;
}

void Texture::SetPixels(Bitmap bitmap) {
  if (bitmap.pixels.size() != std::size_t{Bitmap::kBytesPerPixel} * bitmap.width * bitmap.height) {
    throw std::invalid_argument("the pixels do not match the picture's size");
  }
  size_ = Vec2(bitmap.width, bitmap.height);
  bitmap_ = std::move(bitmap);
  premultiplied_ = false;
  // Must come before the source is cleared: IsFromFile is false from then on, so the destructor
  // would not take the pointer out and a sweep would follow it.
  if (IsFromFile()) {
    Forgettable& forgettable = Forgettables();
    const std::scoped_lock lock(forgettable.mutex);
    forgettable.textures.erase(this);
  }
  fileBytes_.clear();
  drawing_.reset();
  stale_ = true;
  version_ = NewVersion();
}

void Texture::WriteRegion(int x, int y, int width, std::span<const std::uint8_t> rows) {
  const int height = static_cast<int>(rows.size()) / width;
  const int side = static_cast<int>(size_.x);
  // One zero row below as well, which a glyph's bottom edge samples.
  const int heldRows = std::min(y + height + 1, side);
  if (const int held = HeldRows(); heldRows > held) {
    page_.resize(std::size_t(heldRows) * side);
    // Growing zeroes the new rows, and all of them must be sent, even those above y, since the
    // GPU's storage starts unfilled. With 21 rows held and uploaded, a glyph 10 high at y = 25
    // makes 36 rows, and rows 21 to 35 are sent.
    firstWrittenRow_ = stale_ ? std::min(firstWrittenRow_, held) : held;
    endWrittenRow_ = heldRows;
    stale_ = true;
  }
  for (int row = 0; row < height; ++row) std::memcpy(&page_[(y + row) * side + x], &rows[row * width], width);
  firstWrittenRow_ = stale_ ? std::min(firstWrittenRow_, y) : y;
  endWrittenRow_ = std::max(endWrittenRow_, y + height);
  stale_ = true;
  version_ = NewVersion();
}

std::uint64_t Texture::NewVersion() {
  // Glyph pages are written by workers.
  static std::atomic<std::uint64_t> last = 0;
  return ++last;
}

void Texture::Bind() {
  // Comes first, since it may call SetPixels, whose change is then uploaded by this same call.
  if (beforeDrawing) beforeDrawing();
  const bool isNew = std::exchange(context_, Painter::ContextId()) != Painter::ContextId();
  if (isNew) {
    glGenTextures(1, &gpuName_);
    if (IsFromFile()) {
      // Counts as seen now, or a copy just made could go in the next sweep for its old time.
      shownAt_ = clock_;
      Forgettable& forgettable = Forgettables();
      const std::scoped_lock lock(forgettable.mutex);
      forgettable.textures.insert(this);
    }
  }
  glBindTexture(GL_TEXTURE_2D, gpuName_);
  if (std::exchange(gpuRepeats_, repeats) != repeats || isNew) SetWrapping(repeats);
  if (!std::exchange(stale_, false) && !isNew) return MipmapIfDrawnSmaller();
  // GL's default filter reads smaller levels, and a texture that has none cannot be sampled with
  // it; after new pixels the old levels would be out of date.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  mipmapped_ = false;
  // A page reserves its bytes when made, so its capacity tells it from a picture even before the
  // first glyph.
  page_.capacity() == 0 ? UploadPicture() : UploadWrittenRows(isNew);
  MipmapIfDrawnSmaller();
}

// Only pictures from files: a video's frames and a canvas's pictures change too often to be worth it.
void Texture::MipmapIfDrawnSmaller() {
  if (!drawnSmaller_ || mipmapped_ || !IsFromFile()) return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMipmapLevels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glGenerateMipmap(GL_TEXTURE_2D);
  mipmapped_ = true;
}

void Texture::UploadPicture() {
  const auto upload = [](const Bitmap& bitmap) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bitmap.pixels.data());
  };
  if (!bitmap_.pixels.empty()) {
    // The bitmap of a picture not from a file stays for later uploads, and the flag keeps it from
    // being multiplied twice.
    if (!std::exchange(premultiplied_, true)) Premultiply(bitmap_.pixels);
    upload(bitmap_);
    if (IsFromFile()) bitmap_ = {};
    return;
  }
  Bitmap decoded = drawing_ ? DecodeOrReport(name_, [&] { return drawing_->Draw(); })
                            : DecodeOrReport(name_, [&] { return DecodePicture(fileBytes_); });
  Premultiply(decoded.pixels);
  upload(decoded);
}

int Texture::HeldRows() const { return static_cast<int>(page_.size() / static_cast<std::size_t>(size_.x)); }

void Texture::UploadWrittenRows(bool isNew) {
  const int side = static_cast<int>(size_.x);
  if (isNew) {
    // Rows no glyph has reached yet are never sampled.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    firstWrittenRow_ = 0;
    endWrittenRow_ = HeldRows();
  }
  // Also spares a page without glyphs, where the index below would be out of range.
  if (endWrittenRow_ <= firstWrittenRow_) return;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstWrittenRow_, side, endWrittenRow_ - firstWrittenRow_, GL_RED,
                  GL_UNSIGNED_BYTE, &page_[firstWrittenRow_ * side]);
}

void ParseField(std::string_view text, Ref<Texture>& value) {
  // Set before the check, so value is already null when a missing picture throws below.
  value = text.empty() ? nullptr : Texture::Find(text);
  if (!value && !text.empty()) throw std::invalid_argument("there is no picture \"" + std::string(text) + '"');
}

}  // namespace kest
