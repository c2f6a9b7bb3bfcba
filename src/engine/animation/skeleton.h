#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/skeleton_tracks.h"
#include "engine/render/graphic.h"

namespace kest {

// A rig dressed in sprites, which are drawn in the order given.
//
//   <skeleton rig="Figures/Person">
//     <part sprite="Wardrobe/head" bone="head" at="0,80" color="#ffd9b8"/>
//     <part sprite="Wardrobe/blink" bone="eyes" at="0,0" look="closed" size="120,40"/>
//   </skeleton>
//
// `at` is the sprite's centre in its bone's space. `scale` on the root scales the whole figure.
struct SkeletonData {
  static constexpr std::string_view kExtension = ".skeleton";

  struct Part {
    Ref<Sprite> sprite;
    int bone = 0;
    int look = Rig::kNone;
    // In the bone's space.
    Rect rect;
    Color color;
  };

  // For Resources::Load.
  static Ref<SkeletonData> Load(std::string_view assetPath);

  Ref<Rig> rig;
  float scale = 1;
  std::vector<Part> parts;
};
void ParseField(std::string_view text, Ref<SkeletonData>& value);

// A cut-out figure standing on its node's pivot, on scaled time. Its bones are worked out only when it is drawn or one
// is asked for. The graphic's colour tints and fades it.
//
// Fields: `figure`, the asset path of its data; `animation`, which it loops from the start; `speed`; `mix`.
class Skeleton : public Graphic {
  KEST_COMPONENT;

 public:
  Skeleton() { raycastTarget = false; }

  const Ref<SkeletonData>& Data() const { return data_; }
  // Clears the tracks.
  void SetData(Ref<SkeletonData> data);

  bool HasAnimation(std::string_view name) const { return FindAnimation(name) != nullptr; }
  // 0 when there is no such animation.
  float Duration(std::string_view name) const;

  // Both log a warning, change nothing and give null when there is no such animation. See SkeletonTracks.
  TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
  TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay = 0);
  // Fades a track, or all of them, out to the rest pose.
  void SetEmptyAnimation(int track, float mixDuration);
  void SetEmptyAnimations(float mixDuration);
  void ClearTracks();
  // Null when the track plays nothing.
  TrackEntry* Current(int track) { return tracks_.Current(track); }
  // Empty when it plays nothing.
  std::string_view CurrentName(int track);

  // A hidden figure plays on.
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { Change(visible_, visible); }

  // In the node's local space. Nothing when there is no such bone.
  std::optional<Affine> BonePlacement(std::string_view name);
  // `bone` is an index into the rig's bones. Works out only that bone and those above it, unless the figure is being
  // drawn.
  std::optional<Affine> BonePlacement(int bone);

  // Takes out `gray` of the colour, from 0 to 1, and multiplies the rest; black gives a silhouette. The alpha of
  // `multiply` darkens, since fading would show the parts through each other.
  void SetShade(float gray, Color multiply);
  void ClearShade() { SetShade(0, kWhite); }

  float speed = 1;
  // The seconds that one animation takes to blend into the next.
  float mix = 0.12f;

 protected:
  void OnCreate() override;
  void Update() override;
  void BuildMesh(Mesh& mesh) override;

 private:
  const Rig::Animation* FindAnimation(std::string_view name) const;
  std::optional<TrackEntry> Entry(std::string_view name, bool loop) const;
  void Invalidate();
  void RefreshPose();
  void PoseChain(int bone);

  Ref<SkeletonData> data_;
  std::string animation_;
  SkeletonTracks tracks_;
  Pose pose_;
  std::vector<PlacedBone> placed_;
  // The bones of the chain last posed on its own.
  std::vector<char> chain_;
  int posedChain_ = Rig::kNone;
  std::int64_t meshFrame_ = std::numeric_limits<std::int64_t>::min() / 2;
  bool visible_ = true;
  bool posed_ = false;
};

// Keeps its node on a bone of a skeleton: by default the nearest one above it.
class BoneFollower : public Component {
 public:
  Handle<Skeleton> skeleton;
  std::string bone;
  bool followRotation = false;

 protected:
  void LateUpdate() override;

 private:
  int BoneIndex();

  // The bone's index, found once a rig and name.
  Ref<Rig> rig_;
  std::string found_;
  int index_ = Rig::kNone;
};

}  // namespace kest
