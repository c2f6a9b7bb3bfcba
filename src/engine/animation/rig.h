#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/clip.h"

namespace kest {

// How a bone differs from its rest.
struct BonePose {
  Vec2 move;
  float rotation = 0;
  Vec2 scale{1, 1};
  float alpha = 1;
  int look = 0;
};

struct PlacedBone {
  // From the bone's own space, whose origin is its joint, to the skeleton's.
  Affine placement;
  float alpha = 1;
};

using Pose = std::vector<BonePose>;

// Bones and their animations, shared by every figure of one build. The origin lies between the feet.
//
//   <rig>
//     <bone name="body" at="0,40"/>
//     <bone name="eyes" parent="body" at="0,90" looks="open closed"/>
//     <clip name="Idle" length="2"> ... </clip>
//   </rig>
//
// `at` and `rotation` are the bone's rest in its parent's space. The first look shows unless a clip says otherwise.
class Rig {
 public:
  static constexpr std::string_view kExtension = ".rig";
  static constexpr int kNone = -1;

  struct Bone {
    std::string name;
    int parent = kNone;
    Vec2 joint;
    float rotation = 0;
    std::vector<std::string> looks;

    int FindLook(std::string_view look) const;
  };

  struct Animation {
    struct Channel {
      int bone;
      TrackProperty property;
      Keys keys;
    };

    std::string name;
    float duration = 0;
    std::vector<Channel> channels;

    // Changes only what it has tracks for, and with `only` (a flag a bone) only those bones.
    void Apply(float time, Pose& pose, std::span<const char> only = {}) const;
  };

  // For Resources::Load.
  static Ref<Rig> Load(std::string_view assetPath);
  // Throws AuthoringError.
  explicit Rig(const XmlElement& root);

  const std::vector<Bone>& Bones() const { return bones_; }
  const std::vector<Animation>& Animations() const { return animations_; }
  int FindBone(std::string_view name) const;
  const Animation* FindAnimation(std::string_view name) const;
  // The bone and those above it, the root first.
  std::span<const int> Chain(int bone) const { return chains_[bone]; }

  void Place(const Pose& pose, std::vector<PlacedBone>& placed, float scale = 1) const;
  // Places only the bone's chain, as Place would; the other bones' placements are left as they were.
  void PlaceChain(int bone, const Pose& pose, std::vector<PlacedBone>& placed, float scale = 1) const;

 private:
  void AddBone(const XmlElement& element);
  void AddAnimation(const AnimationClip& clip, const XmlElement& element);
  PlacedBone PlaceOne(std::size_t bone, const Pose& pose, const std::vector<PlacedBone>& placed, float scale) const;

  // Parents come before their children.
  std::vector<Bone> bones_;
  std::vector<std::vector<int>> chains_;
  std::vector<Animation> animations_;
};

}  // namespace kest
