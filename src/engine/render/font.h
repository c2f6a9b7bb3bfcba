#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/enum.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace kest {

class Texture;

enum class FontWeight { Regular, SemiBold, Bold };
KEST_ENUM(FontWeight, Regular, SemiBold, Bold);

// A font file. Lengths are shares of the font size.
class Font {
 public:
  // Glyphs are kept as distance fields, so one picture is sharp at every size and can be outlined.
  static constexpr int kPixelsPerEm = 64;
  // How far the field reaches on each side of the outline, in pixels.
  static constexpr int kSpread = 12;
  // Ends a line cut short. No text holds it, so every preparation renders it too.
  static constexpr std::string_view kEllipsis = "…";
  static constexpr char32_t kEllipsisCharacter = U'…';

  struct ShapedGlyph {
    unsigned id;
    int offset;
    float advance;
    Vec2 nudge;
  };
  struct Picture {
    // Null for a glyph that leaves no mark.
    Ref<Texture> page;
    Rect uv;
    Rect bounds;
  };

  // Held by whatever keeps a shaped text for showing. While it lives, the fonts keep room for its text among those they
  // shaped, so that a window of many labels does not push its own out and shape them all again on its next opening.
  class Holder {
   public:
    Holder();
    Holder(const Holder&);
    Holder& operator=(const Holder&) = default;
    ~Holder();
  };

  // The font that draws this character: the Latin one if it can, else the CJK one.
  static Font& For(char32_t character, FontWeight weight);

  // A missing or broken file logs an error and gives a font that draws nothing.
  explicit Font(std::string file, int faceIndex = 0);
  ~Font();

  bool Has(char32_t character) const;
  // Shapes bytes `begin` to `end` of the UTF-8 text. The result lasts until the next call.
  const std::vector<ShapedGlyph>& Shape(std::string_view text, int begin, int end);
  // Rasterises the glyph on first use, unless it was prepared.
  const Picture& PictureOf(unsigned glyph);

  // Renders on a worker, in every weight, the glyphs of the text's characters, of printable ASCII and of the ellipsis
  // that no text has used yet, so that their first use only places them on a page. Meant for the texts of a screen
  // before it opens.
  static void Prepare(std::string_view text);
  static bool IsPreparing();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kest
