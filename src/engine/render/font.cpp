#include "engine/render/font.h"

#include <freetype/freetype.h>
#include <hb.h>

#include <atomic>
#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/async/worker.h"
#include "engine/base/log.h"
#include "engine/render/distance_field.h"
#include "engine/render/frame_stats.h"
#include "engine/render/texture.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr std::string_view kFontFolder = "/usr/share/fonts/";
// The GPU's copy of a page is made whole at once, so a large one mostly holds nothing: the lobby's glyphs fill 0.6 MB
// of a page of 2048.
constexpr int kPageSide = 1024;
constexpr int kShapingUnitsPerEm = 4096;

template <class T, auto Destroy>
using Owned = std::unique_ptr<T, decltype([](T* object) { Destroy(object); })>;

// Fills pages row by row. Glyphs are never evicted: a page holds some 170.
class GlyphPages {
 public:
  Font::Picture Add(const DistanceField& field) {
    if (x_ + field.width > kPageSide) {
      x_ = 0;
      y_ += std::exchange(rowHeight_, 0);
    }
    if (!page_ || y_ + field.height > kPageSide) {
      page_ = MakeRef<Texture>(kPageSide);
      x_ = y_ = rowHeight_ = 0;
    }
    page_->WriteRegion(x_, y_, field.width, field.pixels);
    const Rect uv{Vec2(x_, y_) / kPageSide, Vec2(x_ + field.width, y_ + field.height) / kPageSide};
    x_ += field.width + 1;
    rowHeight_ = std::max(rowHeight_, field.height + 1);
    return {page_, uv};
  }

 private:
  Ref<Texture> page_;
  int x_ = 0;
  int y_ = 0;
  int rowHeight_ = 0;
};

FT_Library Rasteriser() {
  static const FT_Library library = [] {
    FT_Library made = nullptr;
    FT_Init_FreeType(&made);
    return made;
  }();
  return library;
}

Font& Installed(std::string_view file) {
  [[clang::no_destroy]] static std::map<std::string_view, Font> fonts;
  const auto known = fonts.find(file);
  if (known != fonts.end()) return known->second;
  return fonts.try_emplace(file, std::string(kFontFolder).append(file)).first->second;
}

// A glyph's distance field before it is placed on a page. Pure work, so that a worker can do it with a face of its own.
struct RenderedGlyph {
  DistanceField field;
  int left = 0;
  int top = 0;
};

using OwnedFace = Owned<FT_FaceRec, FT_Done_Face>;

OwnedFace OpenFace(FT_Library library, const std::string& file, int faceIndex) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), faceIndex, &face) != 0) return nullptr;
  FT_Set_Pixel_Sizes(face, 0, Font::kPixelsPerEm);
  return OwnedFace(face);
}

// Empty for a glyph that leaves no mark.
std::optional<RenderedGlyph> Render(FT_Face face, unsigned glyph) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  const FT_GlyphSlot slot = face->glyph;
  if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) return {};
  return RenderedGlyph{DistanceField::FromCoverage(slot->bitmap.buffer, slot->bitmap.width, slot->bitmap.rows,
                                                   slot->bitmap.pitch, Font::kSpread),
                       slot->bitmap_left, slot->bitmap_top};
}

using RenderedGlyphs = std::vector<std::pair<unsigned, std::optional<RenderedGlyph>>>;

// On a worker: FreeType's objects serve one thread at a time, so it opens the file anew.
RenderedGlyphs RenderAll(const std::string& file, int faceIndex, const std::vector<unsigned>& glyphs) {
  FT_Library made = nullptr;
  if (FT_Init_FreeType(&made) != 0) return {};
  const Owned<FT_LibraryRec_, FT_Done_FreeType> library(made);
  const OwnedFace face = OpenFace(library.get(), file, faceIndex);
  if (!face) return {};
  RenderedGlyphs rendered;
  rendered.reserve(glyphs.size());
  for (const unsigned glyph : glyphs) rendered.emplace_back(glyph, Render(face.get(), glyph));
  return rendered;
}

// Whole texts a font keeps shaped besides those held: icons side by side repeat the same labels and figures.
constexpr std::size_t kShapedTexts = 1024;
std::atomic<std::size_t> holders = 0;

// Finds a string by a view of it, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct Font::Parts {
  std::string file;
  int faceIndex;
  Owned<hb_font_t, hb_font_destroy> shaper;
  Owned<hb_buffer_t, hb_buffer_destroy> buffer{hb_buffer_create()};
  OwnedFace outlines;
  std::vector<ShapedGlyph> shaped;
  // Whole texts shaped lately: icons side by side repeat the same labels and figures.
  std::unordered_map<std::string, std::vector<ShapedGlyph>, TextHash, std::equal_to<>> shapedTexts;
  std::unordered_map<unsigned, Picture> pictures;
  // Rendered ahead on a worker, and not yet asked for.
  std::unordered_map<unsigned, std::optional<RenderedGlyph>> prepared;
  std::unordered_set<unsigned> preparing;

  Picture Rasterise(unsigned glyph) {
    if (!outlines) outlines = OpenFace(Rasteriser(), file, faceIndex);
    if (!outlines) return {};
    ++FrameStats().glyphsRendered;
    const std::optional<RenderedGlyph> rendered = Render(outlines.get(), glyph);
    return rendered ? Place(*rendered) : Picture{};
  }

  static Picture Place(const RenderedGlyph& rendered) {
    [[clang::no_destroy]] static GlyphPages pages;
    const DistanceField& field = rendered.field;
    Picture picture = pages.Add(field);
    const Vec2 bottomLeft(rendered.left - kSpread, rendered.top + kSpread - field.height);
    picture.bounds = {bottomLeft / kPixelsPerEm, (bottomLeft + Vec2(field.width, field.height)) / kPixelsPerEm};
    return picture;
  }

  Task<> PrepareOnWorker(std::vector<unsigned> glyphs) {
    ++jobsRunning;
    preparing.insert(glyphs.begin(), glyphs.end());
    RenderedGlyphs rendered = co_await RunOnWorker(
        [file = file, faceIndex = faceIndex, glyphs] { return RenderAll(file, faceIndex, glyphs); });
    --jobsRunning;
    for (const unsigned glyph : glyphs) preparing.erase(glyph);
    for (auto& [glyph, field] : rendered) {
      if (!pictures.contains(glyph)) prepared.try_emplace(glyph, std::move(field));
    }
  }

  static inline int jobsRunning = 0;

  // Whether the glyph still has to be rendered, and no worker is at it.
  bool Wants(unsigned glyph) const {
    return !pictures.contains(glyph) && !prepared.contains(glyph) && !preparing.contains(glyph);
  }
};

// Inter, then Noto Sans CJK for East Asian text, then DejaVu Sans for the scripts that neither has, such as Hebrew and
// Arabic in a chat line.
Font& Font::For(char32_t character, FontWeight weight) {
  static constexpr std::array kLatin{"opentype/inter/Inter-Regular.otf", "opentype/inter/Inter-SemiBold.otf",
                                     "opentype/inter/Inter-Bold.otf"};
  Font& latin = Installed(kLatin.at(static_cast<int>(weight)));
  if (character < 0x80 || latin.Has(character)) return latin;
  const bool regular = weight == FontWeight::Regular;
  Font& cjk = Installed(regular ? "opentype/noto/NotoSansCJK-Regular.ttc" : "opentype/noto/NotoSansCJK-Bold.ttc");
  if (cjk.Has(character)) return cjk;
  Font& wide = Installed(regular ? "truetype/dejavu/DejaVuSans.ttf" : "truetype/dejavu/DejaVuSans-Bold.ttf");
  return wide.Has(character) ? wide : latin;
}

Font::Font(std::string file, int faceIndex) : parts_(std::make_unique<Parts>(std::move(file), faceIndex)) {
  const Owned<hb_blob_t, hb_blob_destroy> blob(hb_blob_create_from_file(parts_->file.c_str()));
  const Owned<hb_face_t, hb_face_destroy> face(hb_face_create(blob.get(), faceIndex));
  if (hb_face_get_glyph_count(face.get()) == 0) LogError(parts_->file + ": the font is missing or broken");
  parts_->shaper.reset(hb_font_create(face.get()));
  hb_font_set_scale(parts_->shaper.get(), kShapingUnitsPerEm, kShapingUnitsPerEm);
}

Font::~Font() = default;

Font::Holder::Holder() { holders.fetch_add(1, std::memory_order_relaxed); }

Font::Holder::Holder(const Holder&) : Holder() {}

Font::Holder::~Holder() { holders.fetch_sub(1, std::memory_order_relaxed); }

bool Font::Has(char32_t character) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(parts_->shaper.get(), character, &glyph);
}

const std::vector<Font::ShapedGlyph>& Font::Shape(std::string_view text, int begin, int end) {
  const bool whole = begin == 0 && end == static_cast<int>(text.size());
  auto& shapedTexts = parts_->shapedTexts;
  if (whole) {
    if (const auto found = shapedTexts.find(text); found != shapedTexts.end()) return found->second;
  }
  // Without ligatures, carets and typewriters can stop at every letter, and "1x2" or "->" stay as typed.
  static constexpr std::array<hb_feature_t, 2> kFeatures{{
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  }};
  hb_buffer_t* buffer = parts_->buffer.get();
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), begin, end - begin);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(parts_->shaper.get(), buffer, kFeatures.data(), kFeatures.size());
  ++FrameStats().runsShaped;

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, nullptr);
  parts_->shaped.clear();
  for (unsigned i = 0; i < count; ++i) {
    parts_->shaped.push_back({infos[i].codepoint, static_cast<int>(infos[i].cluster),
                              static_cast<float>(places[i].x_advance) / kShapingUnitsPerEm,
                              Vec2(places[i].x_offset, places[i].y_offset) / kShapingUnitsPerEm});
  }
  if (!whole) return parts_->shaped;
  // Enough for the texts of a few windows, and for twice those held: those shown and as many changed lately. Then it
  // starts afresh.
  if (shapedTexts.size() >= kShapedTexts + 2 * holders.load(std::memory_order_relaxed)) shapedTexts.clear();
  return shapedTexts.try_emplace(std::string(text), parts_->shaped).first->second;
}

const Font::Picture& Font::PictureOf(unsigned glyph) {
  const auto [entry, isNew] = parts_->pictures.try_emplace(glyph);
  if (!isNew) return entry->second;
  auto ready = parts_->prepared.extract(glyph);
  if (ready.empty()) {
    entry->second = parts_->Rasterise(glyph);
  } else if (ready.mapped()) {
    entry->second = Parts::Place(*ready.mapped());
  }
  return entry->second;
}

void Font::Prepare(std::string_view text) {
  // The texts of a whole game run to a few hundred kilobytes, nearly all of them ASCII. Names from the server are in
  // no table, so every printable ASCII character comes along.
  std::bitset<0x80> ascii;
  for (char32_t character = U'!'; character <= U'~'; ++character) ascii.set(character);
  std::unordered_set<char32_t> characters;
  for (std::size_t offset = 0; offset < text.size();) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80) {
      ascii.set(byte);
      ++offset;
    } else {
      characters.insert(NextCodePoint(text, offset));
    }
  }
  for (char32_t character = 0; character < ascii.size(); ++character) {
    if (ascii.test(character)) characters.insert(character);
  }
  characters.insert(kEllipsisCharacter);
  std::map<Font*, std::vector<unsigned>> wanted;
  for (const FontWeight weight : EnumValues<FontWeight>()) {
    for (const char32_t character : characters) {
      Font& font = For(character, weight);
      hb_codepoint_t glyph = 0;
      if (!hb_font_get_nominal_glyph(font.parts_->shaper.get(), character, &glyph)) continue;
      if (!font.parts_->Wants(glyph)) continue;
      std::vector<unsigned>& glyphs = wanted[&font];
      if (std::find(glyphs.begin(), glyphs.end(), glyph) == glyphs.end()) glyphs.push_back(glyph);
    }
  }
  for (auto& [font, glyphs] : wanted) font->parts_->PrepareOnWorker(std::move(glyphs));
}

bool Font::IsPreparing() { return Parts::jobsRunning > 0; }

}  // namespace kest
