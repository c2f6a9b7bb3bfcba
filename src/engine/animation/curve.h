#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/animation/ease.h"
#include "engine/base/geometry.h"

namespace kest {

// The runs of letters between blanks.
std::vector<std::string_view> SplitWords(std::string_view text);

// A number, a pair or a colour.
struct KeyValue {
  std::array<float, 4> channels{};

  // "2" fills every channel; also "10,-4", "#ff8800" and "#ff880080". Throws std::invalid_argument on anything else.
  static KeyValue Parse(std::string_view text);

  float Number() const { return channels[0]; }
  Vec2 Pair() const { return {channels[0], channels[1]}; }
  Color AsColor() const { return {channels[0], channels[1], channels[2], channels[3]}; }
};

struct Keyframe {
  float time = 0;
  KeyValue value;
  // How the value gets here from the key before.
  Ease ease = Ease::Linear;
};

// Values over time. Before the first key and after the last, the value holds.
//
// Keys are written `[TIME:]VALUE[/Ease]` with blanks between them. Those without a time are spread evenly between
// their neighbours, or the start and the end. A last word that names an ease applies to all: "0 0.2:1.1 1 OutQuad".
class Keys {
 public:
  struct Word {
    float time;
    std::string_view value;
    Ease ease;
  };

  Keys() = default;
  explicit Keys(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

  // These throw std::invalid_argument on a malformed text.
  static Keys Parse(std::string_view text, float length, Ease ease);
  // For keys whose values are names.
  static std::vector<Word> ParseWords(std::string_view text, float length, Ease ease);

  KeyValue At(float time) const;
  std::span<const Keyframe> All() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

// A number over the times 0 to 1. The default is the straight line from 0 to 1.
class Curve {
 public:
  Curve() = default;
  Curve(Ease ease) : ease_(ease) {}
  // Keys, or the name of an ease.
  static Curve Parse(std::string_view text);

  float Evaluate(float time) const;

 private:
  Keys keys_;
  Ease ease_ = Ease::Linear;
};

// A colour over the times 0 to 1. The default is white.
class Gradient {
 public:
  static Gradient Parse(std::string_view text);

  Color Evaluate(float time) const;

 private:
  Keys keys_;
};

void ParseField(std::string_view text, Curve& value);
void ParseField(std::string_view text, Gradient& value);

}  // namespace kest
