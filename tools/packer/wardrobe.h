#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "packer/drawing.h"

namespace kest::packer {

// "#rrggbb".
std::string HexOf(Color color);

// Shapes of a piece that move and are coloured together. Each becomes one sprite.
struct Cutout {
  struct Shape {
    std::string svg;
    Color tint;
  };

  std::string sprite;
  std::vector<std::string> bones;
  // Empty when it always shows.
  std::vector<std::string> looks;
  // The figure's colour that tints it: "skin", "hair" or "eyes", or the piece's own "1" or "2". May be empty.
  std::string slot;
  std::vector<Shape> shapes;
};

// A hair style, a hat, a coat, a tool or a creature's body.
struct Piece {
  std::string place;
  // Pieces that are put on first, written as in the cast.
  std::vector<std::string> with;
  std::vector<Color> colors;
  std::vector<Cutout> cutouts;
};

// The pieces of all drawings in a folder: each is a top-level group with an id.
class Wardrobe {
 public:
  explicit Wardrobe(const std::filesystem::path& folder);

  const std::map<std::string, Piece>& Pieces() const { return pieces_; }
  // The cut-out as SVG elements in the common style. `serial` counts up to keep a drawing's ids apart.
  std::string Elements(const Cutout& cutout, Color tint, int& serial) const;
  // `area` is in the elements' coordinates, y down.
  static Drawing Frame(std::string_view elements, const Rect& area, Vec2 size);

 private:
  std::map<std::string, Piece> pieces_;
  std::string styleAttributes_;
  std::string styleDefinitions_;
};

}  // namespace kest::packer
