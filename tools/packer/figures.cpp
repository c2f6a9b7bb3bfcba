/*
 * Reads the cast line by line, dresses each figure in cut-outs from the wardrobe or from earlier
 * figures, and packs it. Packing yields a skeleton, one template for each form, two portraits and
 * the sprites of the cut-outs worn for the first time. The order of the lines matters: a figure
 * can build only on figures above it, and gets only the forms above it. Rigs and cut-out areas are
 * kept between figures, so each is worked out once.
 */
#include "packer/figures.h"

#include <fmt/format.h>

#include <sstream>

#include "engine/animation/rig.h"
#include "engine/io/xml.h"
#include "engine/text/strings.h"
#include "packer/art.h"
#include "packer/cache.h"
#include "packer/wardrobe.h"

namespace kest::packer {
namespace {

// Sharp at the size of the lobby, where figures are drawn nearly twice as large as they are designed.
constexpr const char* kCutoutScale = "2";
// No cut-out reaches further from its joint.
constexpr int kReach = 384;
// A word of the cast is at depth 0, so eight levels of pieces below it are accepted, and the ninth
// is taken for a piece that includes itself.
constexpr int kDeepestPiece = 8;
constexpr Vec2 kFaceSize{160, 160};
constexpr Vec2 kFigureSize{280, 336};
// With y down, this reaches from 460 above the origin to 20 below it. Its 400 by 480 units have
// the same proportions as kFigureSize, at 0.7 pixels a unit; change both together.
constexpr Rect kFigureArea{{-200, -460}, {200, 20}};
constexpr const char* kPortraitPose = "Portrait";

// A cut-out as one figure wears it.
struct Worn {
  // Points into the packer's wardrobe, which must outlive it. The same address is the key of
  // areas_.
  const Cutout* cutout;
  std::string bone;
  Affine placement;
  std::vector<Color> colors;
};

struct Figure {
  // Its options include those it inherits.
  Line line;
  // In the order in which they were put on, which BackToFront keeps among cut-outs on the same
  // bone.
  std::vector<Worn> worn;
};

Color ParseColor(const std::string& text, const Line& line) {
  try {
    if (text.starts_with('#')) return KeyValue::Parse(text).AsColor();
  } catch (const std::invalid_argument&) {
  }
  line.Fail("'" + text + "' is no colour");
}

// An empty slot means white. Slot "2" takes the second of the worn colours, and a number beyond
// them is looked up among the figure's options, like a name such as "skin".
Color ColorOf(const Worn& worn, const Line& line) {
  const std::string& slot = worn.cutout->slot;
  if (slot.empty()) return kWhite;
  if (const auto number = ParseInt(slot); number && *number >= 1 && *number <= std::ssize(worn.colors))
    return worn.colors[*number - 1];
  const auto color = line.Option(slot);
  if (!color) line.Fail(fmt::format("{} needs the colour {}", worn.cutout->sprite, slot));
  return ParseColor(*color, line);
}

// The box round what a drawing of the whole reach shows, y down, with a clear rim.
Rect MeasureInk(const Drawing& drawing, Cache& cache) {
  constexpr int kUnitsPerPixel = 2;
  constexpr int kSide = 2 * kReach / kUnitsPerPixel;
  // The box is cached as four numbers in text, by the whole text of the drawing, so a cut-out is
  // rasterised for measuring only when it changes.
  std::istringstream corners(cache.Get("ink " + drawing.text, [&] {
    const Bitmap bitmap = drawing.Rasterise(kSide, kSide, {});
    int left = kSide, top = kSide, right = 0, bottom = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
      // The last byte of a pixel is its alpha.
      if (bitmap.pixels[(i + 1) * Bitmap::kBytesPerPixel - 1] == 0) continue;
      left = std::min(left, i % kSide);
      right = std::max(right, i % kSide);
      top = std::min(top, i / kSide);
      // Rows are visited from top to bottom, so the last one with ink is the lowest.
      bottom = i / kSide;
    }
    // Right and bottom are still the last inked pixels: one of the two added makes them exclusive,
    // the other is the rim. A blank drawing gives left 383 and right 2, an inverted box, for which
    // AreaOf has its test.
    return fmt::format("{} {} {} {}", left - 1, top - 1, right + 2, bottom + 2);
  }));
  Rect box;
  corners >> box.min.x >> box.min.y >> box.max.x >> box.max.y;
  // From pixels back to units round the joint: pixel 192 becomes 192 * 2 - 384 = 0.
  return {box.min * kUnitsPerPixel - Vec2{kReach, kReach}, box.max * kUnitsPerPixel - Vec2{kReach, kReach}};
}

class FigurePacker {
 public:
  FigurePacker(const std::filesystem::path& folder, const Assets& sources, Art& art, Cache& cache)
      : wardrobe_(folder), sources_(sources), art_(art), cache_(cache) {}

  void Read(const Line& line) {
    if (line.words.size() < 2) line.Fail("expected a name and what it is made of");
    if (line.words[0] == "form") {
      // Forms are not applied to figures that are already packed, because Pack goes through those
      // known at the time.
      forms_[line.words[1]] = line.words.back();
      return;
    }
    const std::string& name = line.words[0];
    if (figures_.contains(name)) line.Fail("'" + name + "' is already at " + figures_[name].line.place);
    // The right side is evaluated first, so a figure that names itself is not found among the
    // figures and the word is sought in the wardrobe.
    const Figure& figure = figures_[name] = Dress(line);
    // A name with a leading underscore is only a base for others. Its rig, order and face are not
    // looked at here, so it may leave them to the figures built on it.
    if (!name.starts_with('_')) Pack(name, figure);
  }

  Assets packed;

 private:
  Figure Dress(const Line& line) const {
    line.AllowOptions({"rig", "order", "face", "size", "skin", "hair", "eyes"});
    Figure figure{line};
    for (const std::string& word : std::span(line.words).subspan(1)) {
      // The whole word is compared, so a figure is reused as it is; a word with colours or a
      // placement is sought as a piece.
      const auto base = figures_.find(word);
      if (base == figures_.end()) {
        Wear(figure, word, {}, {}, 0);
        continue;
      }
      // Insertion leaves existing keys alone, so the line's own options win over inherited ones,
      // and those of an earlier base over a later one.
      figure.line.options.insert(base->second.line.options.begin(), base->second.line.options.end());
      figure.worn.insert(figure.worn.end(), base->second.worn.begin(), base->second.worn.end());
    }
    return figure;
  }

  // `word` is "Name[:colour[:colour]][@x,y[,scale]]"; a negative scale mirrors.
  void Wear(Figure& figure, const std::string& word, Affine placement, std::vector<Color> colors, int depth) const {
    const Line& line = figure.line;
    const List<std::string> halves = Split(word, '@');
    const List<std::string> names = Split(halves[0], ':');
    const auto found = wardrobe_.Pieces().find(names[0]);
    if (found == wardrobe_.Pieces().end()) line.Fail("there is no figure or piece '" + names[0] + "'");
    const Piece& piece = found->second;
    if (depth > kDeepestPiece) throw PackError(piece.place, "this piece comes with itself");

    if (halves.Count() > 1) {
      std::vector<float> numbers = line.ParseNumbers(halves[1], 2, 3);
      // The scale defaults to 1, so "@10,-20" becomes 10, -20, 1.
      numbers.resize(3, 1);
      // Multiplying on the right puts a nested piece in the coordinates of the one it comes with:
      // "@5,0" within "@10,0,2" ends at x = 10 + 2 * 5 = 20. Only x takes the sign of the scale,
      // so -2 mirrors left and right without turning the piece upside down.
      placement = placement * Affine::From({numbers[0], numbers[1]}, 0, {numbers[2], std::abs(numbers[2])});
    }
    // Colours handed down by the outer piece keep the first numbers, the word's own follow, and
    // the piece's defaults fill the rest. At the top level, one given colour for a piece with
    // three defaults replaces the first and leaves the other two.
    for (int i = 1; i < names.Count(); ++i) colors.push_back(ParseColor(names[i], line));
    while (colors.size() < piece.colors.size()) colors.push_back(piece.colors[colors.size()]);

    // Companions are put on first, so they lie behind this piece's own cut-outs where they share a
    // bone.
    for (const std::string& other : piece.with) Wear(figure, other, placement, colors, depth + 1);
    for (const Cutout& cutout : piece.cutouts) {
      // A cut-out that lists several bones is worn once on each, with the same placement and
      // colours.
      for (const std::string& bone : cutout.bones) figure.worn.push_back({&cutout, bone, placement, colors});
    }
  }

  const Rig& RigOf(const Line& line) {
    const std::string file = line.Option("rig").value_or("") + std::string(Rig::kExtension);
    if (!sources_.contains(file)) line.Fail("there is no rig '" + file + "'");
    // Parsed at the first use. References to the elements of a std::map stay valid as more rigs
    // are added, so callers may hold the result.
    if (!rigs_.contains(file)) rigs_.emplace(file, Rig(XmlElement::Parse(file, sources_.at(file))));
    return rigs_.at(file);
  }

  static std::vector<Worn> BackToFront(const Figure& figure, const Rig& rig) {
    const List<std::string> order = Split(figure.line.Option("order").value_or(""), ',');
    // Checked beforehand because the copying below goes by the order alone, and would silently
    // drop a cut-out whose bone is not in it.
    for (const Worn& worn : figure.worn) {
      if (rig.FindBone(worn.bone) == Rig::kNone || std::ranges::find(order, worn.bone) == order.end())
        figure.line.Fail(
            fmt::format("{} needs the bone {} in the rig and in the order", worn.cutout->sprite, worn.bone));
    }
    std::vector<Worn> sorted;
    for (const std::string& bone : order)
      std::ranges::copy_if(figure.worn, std::back_inserter(sorted),
                           [&](const Worn& worn) { return worn.bone == bone; });
    return sorted;
  }

  // Adds the cut-out's sprite when it is first worn.
  const Rect& AreaOf(const Cutout& cutout, const Line& line) {
    if (const auto known = areas_.find(&cutout); known != areas_.end()) return known->second;
    int serial = 0;
    // Drawn in white because the colour is given by each part of a skeleton, so that one sprite
    // serves every wearer.
    const std::string elements = wardrobe_.Elements(cutout, kWhite, serial);
    const Rect reach{{-kReach, -kReach}, {kReach, kReach}};
    // Framed over the whole reach to be measured, and then once more to the measured area, so that
    // the sprite holds no wide empty margin.
    const Rect area = MeasureInk(Wardrobe::Frame(elements, reach, reach.Size()), cache_);
    if (area.IsEmpty()) line.Fail(cutout.sprite + " draws nothing");
    Drawing drawing = Wardrobe::Frame(elements, area, area.Size());
    drawing.scale = kCutoutScale;
    art_.Add(cutout.sprite, drawing, line);
    return areas_[&cutout] = area;
  }

  std::string PartsOf(const Worn& worn, const Line& line) {
    const Rect& area = AreaOf(*worn.cutout, line);
    // The area is measured with y down while the rig has y up, hence the sign.
    const Vec2 centre = worn.placement * Vec2{area.Center().x, -area.Center().y};
    // A mirrored placement makes the width negative, which carries the mirroring into the
    // skeleton.
    const Vec2 size = worn.placement.Direction(area.Size());
    const std::string part =
        fmt::format(R"(<part sprite="{}" bone="{}" at="{},{}" size="{},{}" color="{}")", worn.cutout->sprite, worn.bone,
                    centre.x, centre.y, size.x, size.y, HexOf(ColorOf(worn, line)));
    if (worn.cutout->looks.empty()) return part + "/>\n";
    std::string parts;
    // The same sprite is listed once for each look that shows it.
    for (const std::string& look : worn.cutout->looks) parts += fmt::format("{} look=\"{}\"/>\n", part, look);
    return parts;
  }

  // The figure in its rig's portrait pose, as SVG elements.
  std::string Portrait(const std::vector<Worn>& sorted, const Rig& rig, const Line& line) const {
    // Without a portrait animation the pose stays as it was constructed.
    Pose pose(rig.Bones().size());
    if (const Rig::Animation* animation = rig.FindAnimation(kPortraitPose)) animation->Apply(0, pose);
    std::vector<PlacedBone> placed;
    rig.Place(pose, placed);

    const Affine flip = Affine::From({}, 0, {1, -1});
    std::string elements;
    int serial = 0;
    for (const Worn& worn : sorted) {
      const int bone = rig.FindBone(worn.bone);
      const auto shows = [&](const std::string& look) { return rig.Bones()[bone].FindLook(look) == pose[bone].look; };
      // A cut-out with looks is drawn only if the pose gives its bone one of them; one without
      // looks is always drawn.
      if (!worn.cutout->looks.empty() && std::ranges::none_of(worn.cutout->looks, shows)) continue;
      // The placements have y up and the elements y down. Flipping on both sides converts the
      // transform without mirroring the drawing: a shift by (10, 30) becomes one by (10, -30).
      const auto [x, y, origin] = flip * placed[bone].placement * worn.placement * flip;
      elements +=
          fmt::format(R"svg(<g transform="matrix({:.4f} {:.4f} {:.4f} {:.4f} {:.2f} {:.2f})">{}</g>)svg", x.x, x.y, y.x,
                      y.y, origin.x, origin.y, wardrobe_.Elements(*worn.cutout, ColorOf(worn, line), serial));
    }
    return elements;
  }

  void Pack(const std::string& name, const Figure& figure) {
    const Line& line = figure.line;
    const Rig& rig = RigOf(line);
    const std::vector<Worn> sorted = BackToFront(figure, rig);
    const float size = line.Number("size", 1);

    std::string& skeleton = packed[fmt::format("Figures/{}.skeleton", name)];
    skeleton = fmt::format("<skeleton rig=\"{}\" scale=\"{}\">\n", *line.Option("rig"), size);
    for (const Worn& worn : sorted) skeleton += PartsOf(worn, line);
    skeleton += "</skeleton>\n";
    for (const auto& [prefix, base] : forms_)
      packed[fmt::format("UI/Char/{}_{}.prefab", prefix, name)] =
          fmt::format(R"(<Use template="{}" figure="Figures/{}"/>)", base, name);

    const std::string portrait = Portrait(sorted, rig, line);
    // The centre and the side of a square, in rig units with y up. All three numbers are required
    // of a packed figure.
    const std::vector<float> face = line.ParseNumbers(line.Option("face").value_or(""), 3, 3);
    // For "0,300,80" the corner is (-40, -340), and the square reaches to (40, -260).
    const Vec2 corner{face[0] - face[2] / 2, -face[1] - face[2] / 2};
    art_.Add("SpriteChar/Face/Face_" + name,
             Wardrobe::Frame(portrait, {corner, corner + Vec2{face[2], face[2]}}, kFaceSize), line);
    // A small figure is shown small by widening the area: size 0.5 doubles it, so the figure fills
    // half as much. Sizes above 1 keep the normal area, as a smaller one could cut the figure off.
    const float shrink = std::min(size, 1.0f);
    art_.Add("SpriteChar/Figure/Figure_" + name,
             Wardrobe::Frame(portrait, {kFigureArea.min / shrink, kFigureArea.max / shrink}, kFigureSize), line);
  }

  Wardrobe wardrobe_;
  const Assets& sources_;
  Art& art_;
  Cache& cache_;
  std::map<std::string, std::string> forms_;
  std::map<std::string, Figure> figures_;
  std::map<std::string, Rig> rigs_;
  // Being in here also means that the cut-out's sprite has been added to the art.
  std::map<const Cutout*, Rect> areas_;
};

}  // namespace

Assets PackFigures(const std::filesystem::path& folder, const Assets& assets, Art& art, Cache& cache) {
  if (!std::filesystem::exists(folder)) return {};
  FigurePacker packer(folder, assets, art, cache);
  for (const Line& line : ReadLines(folder / "cast.txt")) packer.Read(line);
  return std::move(packer.packed);
}

}  // namespace kest::packer
