// Many icons are emoji turned to another hue at packing, and a turn counts from the emoji's own colour, which is not
// always the one its name suggests: an icon that names a colour must show it.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using IconColours = test::UiTest;

struct HueBand {
  std::string_view name;
  // In degrees; a band round red starts below 0.
  float from;
  float to;
};

constexpr HueBand kRed{"red", -20, 15};
constexpr HueBand kOrange{"orange", 20, 40};
constexpr HueBand kYellow{"yellow", 40, 66};
constexpr HueBand kGreen{"green", 80, 160};
constexpr HueBand kBlue{"blue", 195, 245};
constexpr HueBand kPurple{"purple", 255, 300};

// Below these a pixel is a highlight, an outline or a shadow rather than the colour the icon shows.
constexpr float kLeastSaturation = 0.5f;
constexpr float kLeastValue = 0.4f;

// 0 to 360 degrees; none for a grey, a highlight or a shadow.
std::optional<float> HueOf(Color colour) {
  const float high = std::max({colour.r, colour.g, colour.b});
  const float low = std::min({colour.r, colour.g, colour.b});
  if (high < kLeastValue || high - low < kLeastSaturation * high) return std::nullopt;
  const float span = high - low;
  float hue = 0;
  if (high == colour.r) {
    hue = (colour.g - colour.b) / span;
  } else if (high == colour.g) {
    hue = 2 + (colour.b - colour.r) / span;
  } else {
    hue = 4 + (colour.r - colour.g) / span;
  }
  return hue < 0 ? hue * 60 + 360 : hue * 60;
}

// The median hue of the icon's opaque, coloured pixels.
float MedianHue(std::string_view name) {
  const Ref<Sprite> sprite = Sprite::Load(name);
  const Bitmap page = DecodePicture(*Resources::Read(sprite->texture->Name()));
  const int left = static_cast<int>(sprite->uv.min.x * page.width);
  const int top = static_cast<int>(sprite->uv.min.y * page.height);
  const int width = static_cast<int>(sprite->uv.Size().x * page.width);
  const int height = static_cast<int>(sprite->uv.Size().y * page.height);
  std::vector<float> hues;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const Color colour = page.At(x, y);
      if (colour.a < 1) continue;
      // Reds on either side of 0 stay together.
      if (const auto hue = HueOf(colour)) hues.push_back(*hue > 330 ? *hue - 360 : *hue);
    }
  }
  if (hues.empty()) return NAN;
  std::ranges::nth_element(hues, hues.begin() + hues.size() / 2);
  return hues[hues.size() / 2];
}

TEST_F(IconColours, AnIconThatNamesAColourShowsIt) {
  const std::pair<std::string_view, HueBand> cases[] = {
      {"Sprite/Icon/Potion_Red", kRed},     {"Sprite/Icon/Potion_Green", kGreen},
      {"Sprite/Icon/Potion_Blue", kBlue},   {"Sprite/Icon/Potion_Yellow", kYellow},
      {"Sprite/Icon/Book_Red", kRed},       {"Sprite/Icon/Book_Orange", kOrange},
      {"Sprite/Icon/Book_Yellow", kYellow}, {"Sprite/Icon/Book_Green", kGreen},
      {"Sprite/Icon/Book_Blue", kBlue},     {"Sprite/Icon/Book_Purple", kPurple},
      {"Sprite/Icon/Ruby", kRed},           {"Sprite/Icon/Emerald", kGreen},
      {"Sprite/Icon/Sapphire", kBlue},      {"Sprite/Icon/Topaz", kYellow}};
  for (const auto& [icon, band] : cases) {
    const float hue = MedianHue(icon);
    EXPECT_TRUE(hue >= band.from && hue <= band.to) << icon << " is not " << band.name << ": its hue is " << hue;
  }
}

}  // namespace
}  // namespace kest
