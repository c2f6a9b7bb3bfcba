#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/insets.h"
#include "packer/drawing.h"
#include "packer/raster.h"
#include "packer/source_text.h"

namespace kest::packer {

// One entry of the art folder: an SVG file, an emoji, or layers of other pictures. Lengths are canvas units, from the
// top left.
struct Picture {
  struct Layer {
    const Picture* picture = nullptr;
    Rect area;
  };

  std::string place;
  // A hash of everything that decides its pixels.
  std::string key;
  Vec2 size;
  Insets border;
  // Pixels to a unit, when the author chose it.
  std::optional<float> scale;

  std::optional<Drawing> drawing;
  std::string emoji;
  std::vector<Layer> layers;
  Rect crop;
  Palette palette;
  Recolouring recolouring;
  bool flipped = false;

  Bitmap Rasterise(int width, int height, Palette outerPalette = {}) const;
};

// All pictures of the art folder by name, as in "Icons/coin".
class Art {
 public:
  explicit Art(const std::filesystem::path& folder);
  Art(const Art&) = delete;

  const std::map<std::string, Picture>& Pictures() const { return pictures_; }
  // A drawing that has no file of its own.
  void Add(const std::string& name, const Drawing& drawing, const Line& root);
  // Makes the pictures of the lists, which may use any that were added.
  void ComposeAll();
  // Fails at `user` when there is none.
  const Picture& Get(const std::string& name, const Line& user);

 private:
  struct Recipe {
    std::string folder;
    Line line;
    bool underWay = false;
  };

  void ReadList(const std::string& folder, const std::filesystem::path& file);
  void AddRecipe(const std::string& name, Recipe recipe);
  void AddFamily(const Recipe& recipe);
  std::string FullName(const std::string& name, const Recipe& recipe) const;
  Picture Compose(const Recipe& recipe);
  Picture::Layer ReadLayer(const std::string& word, const Recipe& recipe, const Picture& composed);
  Palette ReadPalette(const Line& line) const;

  std::map<std::string, Picture> pictures_;
  std::map<std::string, Picture> emoji_;
  std::map<std::string, Recipe> recipes_;
  std::map<std::string, Line> palettes_;
};

}  // namespace kest::packer
