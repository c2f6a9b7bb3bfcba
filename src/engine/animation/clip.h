#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/curve.h"
#include "engine/base/ref.h"

namespace kest {

struct XmlElement;

// What a track changes. Bones take move, rotation, scale, alpha and look; nodes take all but look.
enum class TrackProperty {
  Move,      // an offset from where the target rests
  Position,  // the anchored position itself
  Rotation,  // degrees, counter-clockwise
  Scale,
  Size,
  Alpha,  // of the target and everything below it
  Color,
  Fill,
  Active,
  Look,  // which of a bone's alternative parts shows
};
KEST_ENUM(TrackProperty, Move, Position, Rotation, Scale, Size, Alpha, Color, Fill, Active, Look);

struct Track {
  // A node's path below the animator, "." for the animator's own, or a bone's name.
  std::string target;
  TrackProperty property = TrackProperty::Move;
  Keys keys;
  // For `Look`, whose keys hold indices into this.
  std::vector<std::string> names;
};

struct ClipEvent {
  float time = 0;
  std::string target;
  std::string handler;
  std::string argument;
};

// Tracks over a span of time, written a line to a track: target, property, keys (see Keys; InOutSine by default).
//
//   <clip name="Open" length="0.4" loop="false" with="AnEarlierClip">
//     Panel scale 0.7 1 OutBack
//     Panel/Title alpha 0 0.2:1
//     . event 0.1:OnShown 0.4:OnStar=3
//   </clip>
//
// `with` starts from the tracks of earlier clips of the file, stretched to this length. A clip may have several names.
struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<Track> tracks;
  // In order of time.
  std::vector<ClipEvent> events;

  // The form for one line: "Open 0.4 [loop]; Panel scale 0.7 1; ...". Throws std::invalid_argument.
  static AnimationClip Parse(std::string_view text);
};

// The clips of one file, in its order.
class ClipSet {
 public:
  static constexpr std::string_view kExtension = ".clips";
  // PopIn, FadeIn, Pulse, Bob, Shake, Spin and the like.
  static constexpr std::string_view kStockPath = "Clips/Stock";

  // For Resources::Load.
  static Ref<ClipSet> Load(std::string_view assetPath);
  // Reads a <clip>. Throws AuthoringError.
  void Add(const XmlElement& element);

  // Null when there is none.
  Ref<AnimationClip> Find(std::string_view name) const;
  const std::vector<Ref<AnimationClip>>& All() const { return clips_; }

 private:
  std::vector<Ref<AnimationClip>> clips_;
};

}  // namespace kest
