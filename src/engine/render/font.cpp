#include "engine/render/font.h"

#include <freetype/freetype.h>
#include <hb.h>

#include "engine/base/log.h"
#include "engine/render/distance_field.h"
#include "engine/render/texture.h"

namespace kest {
namespace {

constexpr std::string_view kFontFolder = "/usr/share/fonts/opentype/";
constexpr int kPageSide = 2048;
constexpr int kShapingUnitsPerEm = 4096;

template <class T, auto Destroy>
using Owned = std::unique_ptr<T, decltype([](T* object) { Destroy(object); })>;

// Fills pages row by row. Glyphs are never evicted: a page holds some 700.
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

}  // namespace

struct Font::Parts {
  std::string file;
  int faceIndex;
  Owned<hb_font_t, hb_font_destroy> shaper;
  Owned<hb_buffer_t, hb_buffer_destroy> buffer{hb_buffer_create()};
  Owned<FT_FaceRec, FT_Done_Face> outlines;
  std::vector<ShapedGlyph> shaped;
  std::unordered_map<unsigned, Picture> pictures;

  Picture Rasterise(unsigned glyph) {
    if (!outlines) {
      FT_Face face = nullptr;
      if (FT_New_Face(Rasteriser(), file.c_str(), faceIndex, &face) != 0) return {};
      outlines.reset(face);
      FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm);
    }
    if (FT_Load_Glyph(outlines.get(), glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
    const FT_GlyphSlot slot = outlines->glyph;
    if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) return {};

    [[clang::no_destroy]] static GlyphPages pages;
    const DistanceField field = DistanceField::FromCoverage(slot->bitmap.buffer, slot->bitmap.width, slot->bitmap.rows,
                                                            slot->bitmap.pitch, kSpread);
    Picture picture = pages.Add(field);
    const Vec2 bottomLeft(slot->bitmap_left - kSpread, slot->bitmap_top + kSpread - field.height);
    picture.bounds = {bottomLeft / kPixelsPerEm, (bottomLeft + Vec2(field.width, field.height)) / kPixelsPerEm};
    return picture;
  }
};

Font& Font::For(char32_t character, FontWeight weight) {
  static constexpr std::array kLatin{"inter/Inter-Regular.otf", "inter/Inter-SemiBold.otf", "inter/Inter-Bold.otf"};
  Font& latin = Installed(kLatin.at(static_cast<int>(weight)));
  if (character < 0x80 || latin.Has(character)) return latin;
  Font& cjk = Installed(weight == FontWeight::Regular ? "noto/NotoSansCJK-Regular.ttc" : "noto/NotoSansCJK-Bold.ttc");
  return cjk.Has(character) ? cjk : latin;
}

Font::Font(std::string file, int faceIndex) : parts_(std::make_unique<Parts>(std::move(file), faceIndex)) {
  const Owned<hb_blob_t, hb_blob_destroy> blob(hb_blob_create_from_file(parts_->file.c_str()));
  const Owned<hb_face_t, hb_face_destroy> face(hb_face_create(blob.get(), faceIndex));
  if (hb_face_get_glyph_count(face.get()) == 0) LogError(parts_->file + ": the font is missing or broken");
  parts_->shaper.reset(hb_font_create(face.get()));
  hb_font_set_scale(parts_->shaper.get(), kShapingUnitsPerEm, kShapingUnitsPerEm);
}

Font::~Font() = default;

bool Font::Has(char32_t character) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(parts_->shaper.get(), character, &glyph);
}

const std::vector<Font::ShapedGlyph>& Font::Shape(std::string_view text, int begin, int end) {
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

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, nullptr);
  parts_->shaped.clear();
  for (unsigned i = 0; i < count; ++i) {
    parts_->shaped.push_back({infos[i].codepoint, static_cast<int>(infos[i].cluster),
                              static_cast<float>(places[i].x_advance) / kShapingUnitsPerEm,
                              Vec2(places[i].x_offset, places[i].y_offset) / kShapingUnitsPerEm});
  }
  return parts_->shaped;
}

const Font::Picture& Font::PictureOf(unsigned glyph) {
  const auto [entry, isNew] = parts_->pictures.try_emplace(glyph);
  if (isNew) entry->second = parts_->Rasterise(glyph);
  return entry->second;
}

}  // namespace kest
