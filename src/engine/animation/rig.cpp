/*
 * Builds a rig from its definition and turns poses into bone placements. Loading resolves the
 * names of bones and looks to indices, so that playing an animation needs no text lookups. Apply
 * writes an animation's values at one moment into a pose, and Place or PlaceChain then combines
 * the pose with the rest positions from the root outwards. All of this rests on parents having
 * lower indices than their children, which AddBone ensures.
 */
#include "engine/animation/rig.h"

#include "engine/resources/definition.h"
#include "engine/text/format.h"

namespace kest {
namespace {

// These are the properties that Apply has cases for; a new one must be added in both places.
bool SuitsBones(TrackProperty property) {
  using enum TrackProperty;
  return property == Move || property == Rotation || property == Scale || property == Alpha || property == Look;
}

// Look keys arrive as indices into the track's own names and leave as indices into the bone's
// looks. With names "closed open" and looks "open closed", key value 0 becomes 1.
Keys NumberLooks(const Track& track, const Rig::Bone& bone, const XmlElement& element) {
  std::vector<Keyframe> keys(track.keys.All().begin(), track.keys.All().end());
  for (Keyframe& key : keys) {
    const std::string& name = track.names[static_cast<int>(key.value.Number())];
    const int look = bone.FindLook(name);
    if (look == Rig::kNone) element.Fail(Format("the bone {0} has no look {1}", bone.name, name));
    key.value.channels[0] = look;
  }
  return Keys(std::move(keys));
}

}  // namespace

int Rig::Bone::FindLook(std::string_view look) const {
  const auto found = std::ranges::find(looks, look);
  return found == looks.end() ? kNone : found - looks.begin();
}

// Overwrites rather than blends, so of two channels for the same bone and property the later wins.
// `pose` needs an entry for every bone the channels name, and so does `only` unless it is empty.
void Rig::Animation::Apply(float time, Pose& pose, std::span<const char> only) const {
  for (const Channel& channel : channels) {
    if (!only.empty() && !only[channel.bone]) continue;
    BonePose& bone = pose[channel.bone];
    const KeyValue value = channel.keys.At(time);
    switch (channel.property) {
      case TrackProperty::Move: bone.move = value.Pair(); break;
      case TrackProperty::Rotation: bone.rotation = value.Number(); break;
      case TrackProperty::Scale: bone.scale = value.Pair(); break;
      case TrackProperty::Alpha: bone.alpha = value.Number(); break;
      case TrackProperty::Look: bone.look = static_cast<int>(value.Number()); break;
      default: break;
    }
  }
}

Ref<Rig> Rig::Load(std::string_view assetPath) { return MakeRef<Rig>(ReadDefinition(assetPath, kExtension)); }

Rig::Rig(const XmlElement& root) {
  root.Expect("rig", {});
  ClipSet clips;
  for (const XmlElement& child : root.children) {
    if (child.name == "bone") {
      AddBone(child);
      continue;
    }
    // The loop after this converts whatever clips the set has gained, keeping animations_ in step
    // with it. Tracks are resolved at once, so a bone must stand before the clips that move it.
    clips.Add(child);
    while (animations_.size() < clips.All().size()) AddAnimation(*clips.All()[animations_.size()], child);
  }
}

void Rig::AddBone(const XmlElement& element) {
  element.Expect("bone", {"name", "parent", "at", "rotation", "looks"});
  // The bone is not in the list yet, so it can find neither itself nor a later one as its parent.
  Bone bone{element.Required("name"), FindBone(element.Text("parent")), element.Read("at", "0", KeyValue::Parse).Pair(),
            element.Number("rotation")};
  if (element.Has("parent") && bone.parent == kNone) element.Fail("a bone's parent must come before it");
  // Kept in a variable because the split words are views into it.
  const std::string looks = element.Text("looks");
  for (const std::string_view look : SplitWords(looks)) bone.looks.emplace_back(look);
  // The conditional copies the parent's chain before emplace_back can move the storage it lies in.
  // For "body" and then "eyes" below it, the chains are {0} and {0, 1}.
  std::vector<int>& chain = chains_.emplace_back(bone.parent == kNone ? std::vector<int>{} : chains_[bone.parent]);
  chain.push_back(static_cast<int>(bones_.size()));
  bones_.push_back(std::move(bone));
}

void Rig::AddAnimation(const AnimationClip& clip, const XmlElement& element) {
  if (!clip.events.empty()) element.Fail("a rig's clips have no events");
  Animation animation{clip.name, clip.length};
  for (const Track& track : clip.tracks) {
    const int bone = FindBone(track.target);
    if (bone == kNone) element.Fail(Format("there is no bone {0}", track.target));
    if (!SuitsBones(track.property)) element.Fail(Format("a bone has no {0}", track.property));
    const bool isLook = track.property == TrackProperty::Look;
    animation.channels.push_back(
        {bone, track.property, isLook ? NumberLooks(track, bones_[bone], element) : track.keys});
  }
  animations_.push_back(std::move(animation));
}

int Rig::FindBone(std::string_view name) const {
  const auto found = std::ranges::find(bones_, name, &Bone::name);
  return found == bones_.end() ? kNone : found - bones_.begin();
}

// The pointer lasts as long as the rig, whose animations do not change after construction.
const Rig::Animation* Rig::FindAnimation(std::string_view name) const {
  const auto found = std::ranges::find(animations_, name, &Animation::name);
  return found == animations_.end() ? nullptr : &*found;
}

// The parent must already be in `placed`. Move and rotation add to the rest, while alpha
// multiplies down the chain. `scale` enters at the roots alone and reaches the others through
// their parents: with joints at 0,40 and 0,90 the child rests at 0,130, or at 0,260 with scale 2.
PlacedBone Rig::PlaceOne(std::size_t i, const Pose& pose, const std::vector<PlacedBone>& placed, float scale) const {
  const Bone& bone = bones_[i];
  const bool isRoot = bone.parent == kNone;
  const PlacedBone parent = isRoot ? PlacedBone{Affine::From({}, 0, {scale, scale})} : placed[bone.parent];
  return {parent.placement * Affine::From(bone.joint + pose[i].move, bone.rotation + pose[i].rotation, pose[i].scale),
          parent.alpha * pose[i].alpha};
}

void Rig::Place(const Pose& pose, std::vector<PlacedBone>& placed, float scale) const {
  placed.resize(bones_.size());
  for (std::size_t i = 0; i < bones_.size(); ++i) placed[i] = PlaceOne(i, pose, placed, scale);
}

void Rig::PlaceChain(int bone, const Pose& pose, std::vector<PlacedBone>& placed, float scale) const {
  placed.resize(bones_.size());
  // The chain runs root first, so each parent is placed anew before its child reads it.
  for (const int i : Chain(bone)) placed[i] = PlaceOne(i, pose, placed, scale);
}

}  // namespace kest
