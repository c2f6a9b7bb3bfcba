/*
 * Loads figures, plays animations on them and lets other nodes follow their bones. Changes to the
 * tracks go through Invalidate, and the pose is worked out again when drawing or a follower next
 * asks for it. RefreshPose does the whole figure and PoseChain just one bone with its ancestors;
 * both write to the same pose and placement buffers. The flags posed_ and posedChain_ tell which
 * entries in those buffers are current.
 */
#include "engine/animation/skeleton.h"

#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/render/frame_stats.h"
#include "engine/render/sprite.h"
#include "engine/resources/definition.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {
namespace {

// A figure's parts come from one or two atlases: each is looked up once, not for every part.
class PartSprites {
 public:
  Ref<Sprite> Find(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == name.npos) return Sprite::Find(name);
    const std::string_view atlas = name.substr(0, slash);
    // The atlas is kept while successive names share it. "Hero/arm" looks for "arm" in the atlas
    // "Hero"; if that yields nothing, the full name is tried as a sprite of its own.
    if (!atlas_ || atlas != atlasName_) {
      atlasName_ = atlas;
      atlas_ = SpriteAtlas::Find(atlas);
    }
    if (Ref<Sprite> sprite = atlas_ ? atlas_->GetSprite(name.substr(slash + 1)) : nullptr) return sprite;
    return Sprite::Find(name);
  }

 private:
  std::string atlasName_;
  Ref<SpriteAtlas> atlas_;
};

SkeletonData::Part ReadPart(const XmlElement& element, const Rig& rig, PartSprites& sprites) {
  element.Expect("part", {"sprite", "bone", "at", "size", "look", "color"});
  SkeletonData::Part part{sprites.Find(element.Required("sprite")), rig.FindBone(element.Required("bone"))};
  if (!part.sprite) element.Fail(Format("there is no sprite {0}", element.Text("sprite")));
  if (part.bone == Rig::kNone) element.Fail(Format("there is no bone {0}", element.Text("bone")));

  const Rig::Bone& bone = rig.Bones()[part.bone];
  // Stays kNone for a part without a look, which BuildMesh takes to mean that it shows with any
  // look.
  part.look = bone.FindLook(element.Text("look"));
  if (element.Has("look") && part.look == Rig::kNone)
    element.Fail(Format("there is no look {0}", element.Text("look")));

  // `at` is the middle of the part in the bone's space: "0,90" with size "20,10" spans -10,85 to
  // 10,95.
  const Vec2 centre = element.Read("at", "0", KeyValue::Parse).Pair();
  const Vec2 size = element.Has("size") ? element.Read("size", "", KeyValue::Parse).Pair() : part.sprite->size;
  part.rect = {centre - size / 2, centre + size / 2};
  part.color = element.Read("color", "1", KeyValue::Parse).AsColor();
  return part;
}

}  // namespace

Ref<SkeletonData> SkeletonData::Load(std::string_view assetPath) {
  ++FrameStats().figuresRead;
  const XmlElement root = ReadDefinition(assetPath, kExtension);
  root.Expect("skeleton", {"rig", "scale"});
  SkeletonData data{Resources::Load<Rig>(root.Required("rig")), root.Number("scale", 1)};
  // ReadPart needs the rig to resolve bones and looks, so this has to be settled before the parts
  // are read.
  if (!data.rig) root.Fail("its rig cannot be loaded");
  PartSprites sprites;
  data.parts.reserve(root.children.size());
  for (const XmlElement& child : root.children) data.parts.push_back(ReadPart(child, *data.rig, sprites));
  return Share(std::move(data));
}

void ParseField(std::string_view text, Ref<SkeletonData>& value) { value = ParseDefinitionField<SkeletonData>(text); }

KEST_REGISTER(Skeleton, Graphic) {
  KEST_FIELD_AS("figure", data_);
  KEST_FIELD_AS("animation", animation_);
  KEST_OPTIONAL_FIELDS(speed, mix);
}

void Skeleton::OnCreate() {
  if (!animation_.empty()) SetAnimation(0, animation_, true);
}

void Skeleton::Update() {
  // Without a change reported by Advance, the pose and the mesh are kept as they are.
  if (tracks_.Advance(Clock::DeltaTime() * speed)) Invalidate();
}

void Skeleton::SetData(Ref<SkeletonData> data) {
  // Track entries point to animations inside the old figure's rig, so they go before the figure is
  // released.
  ClearTracks();
  data_ = std::move(data);
}

const Rig::Animation* Skeleton::FindAnimation(std::string_view name) const {
  return data_ ? data_->rig->FindAnimation(name) : nullptr;
}

float Skeleton::Duration(std::string_view name) const {
  const Rig::Animation* animation = FindAnimation(name);
  return animation ? animation->duration : 0;
}

// A missing figure is treated like a missing animation: a warning and no entry.
std::optional<TrackEntry> Skeleton::Entry(std::string_view name, bool loop) const {
  if (const Rig::Animation* animation = FindAnimation(name)) return TrackEntry{animation, loop, 1, mix};
  LogWarning(Format("The skeleton {0} has no animation {1}", GetNode()->Path(), name));
  return std::nullopt;
}

// An unknown name returns null and leaves the track as it was. Otherwise the pointer leads to the
// entry held by the tracks, for the caller to adjust.
TrackEntry* Skeleton::SetAnimation(int track, std::string_view name, bool loop) {
  const std::optional<TrackEntry> entry = Entry(name, loop);
  if (!entry) return nullptr;
  Invalidate();
  return &tracks_.Set(track, *entry);
}

TrackEntry* Skeleton::AddAnimation(int track, std::string_view name, bool loop, float delay) {
  std::optional<TrackEntry> entry = Entry(name, loop);
  if (!entry) return nullptr;
  entry->delay = delay;
  Invalidate();
  return &tracks_.Add(track, *entry);
}

void Skeleton::SetEmptyAnimation(int track, float mixDuration) {
  Invalidate();
  // An entry without an animation, with nothing but a mix time.
  tracks_.Set(track, {.mixDuration = mixDuration});
}

void Skeleton::SetEmptyAnimations(float mixDuration) {
  for (int track = 0; track < tracks_.Count(); ++track) SetEmptyAnimation(track, mixDuration);
}

void Skeleton::ClearTracks() {
  Invalidate();
  tracks_.Clear();
}

std::string_view Skeleton::CurrentName(int track) { return Current(track) ? Current(track)->Name() : ""; }

void Skeleton::SetShade(float gray, Color multiply) {
  effect.tone = gray > 0 ? Tone::Grayscale : Tone::None;
  effect.toneLevel = gray;
  // The alpha of `multiply` darkens instead of making transparent: red 1, green 0.5 and alpha 0.5
  // come out as red 0.5 and green 0.25.
  tint = multiply.WithAlpha(1) * Color{multiply.a, multiply.a, multiply.a};
}

void Skeleton::Invalidate() {
  // Both flags must fall together, or PoseChain would take an outdated chain for a current one.
  posed_ = false;
  posedChain_ = Rig::kNone;
  SetMeshDirty();
}

// Needs data_, which the callers check. Repeated calls cost nothing until the next Invalidate.
void Skeleton::RefreshPose() {
  if (std::exchange(posed_, true)) return;
  // Back to rest first, because animations write only to what they have tracks for and old values
  // would linger elsewhere.
  pose_.assign(data_->rig->Bones().size(), {});
  tracks_.Apply(pose_);
  data_->rig->Place(pose_, placed_, data_->scale);
}

// A figure that is not drawn, as in a fight behind a window, still has its followers asking for a bone or two.
void Skeleton::PoseChain(int bone) {
  // Nothing to do if the whole figure is current or this very chain was the last one posed. Asking
  // for two bones in turn poses a chain each time.
  if (posed_ || std::exchange(posedChain_, bone) == bone) return;
  const Rig& rig = *data_->rig;
  const std::size_t count = rig.Bones().size();
  // The size differs at first use or after a change of rig. Otherwise bones off the chain keep
  // outdated values, which is harmless as RefreshPose resets them all.
  if (pose_.size() != count) pose_.assign(count, {});
  chain_.assign(count, 0);
  for (const int each : rig.Chain(bone)) {
    pose_[each] = {};
    // One flag for each bone, the form in which Rig::Animation::Apply takes its `only`.
    chain_[each] = 1;
  }
  tracks_.Apply(pose_, chain_);
  rig.PlaceChain(bone, pose_, placed_, data_->scale);
}

std::optional<Affine> Skeleton::BonePlacement(std::string_view name) {
  return BonePlacement(data_ ? data_->rig->FindBone(name) : Rig::kNone);
}

std::optional<Affine> Skeleton::BonePlacement(int bone) {
  // Also catches kNone, so an unknown bone name ends here as no placement.
  if (!data_ || bone < 0 || bone >= static_cast<int>(data_->rig->Bones().size())) return std::nullopt;
  // One drawn last frame is likely drawn again, and then worked out whole anyway.
  if (meshFrame_ + 1 >= Clock::FrameCount()) {
    RefreshPose();
  } else {
    PoseChain(bone);
  }
  return placed_[bone].placement;
}

void Skeleton::BuildMesh(Mesh& mesh) {
  if (!data_ || !visible_) return;
  // Set after the check above, so a hidden figure does not count as drawn and its followers get
  // the cheaper PoseChain.
  meshFrame_ = Clock::FrameCount();
  RefreshPose();
  const Color color = GetColor();
  for (const SkeletonData::Part& part : data_->parts) {
    const PlacedBone& bone = placed_[part.bone];
    // A part bound to a look shows only while its bone wears that look.
    if (bone.alpha <= 0 || (part.look != Rig::kNone && part.look != pose_[part.bone].look)) continue;
    mesh.AddSprite(*part.sprite, part.rect, bone.placement,
                   part.color * color.WithAlpha(color.a * Clamp01(bone.alpha)));
  }
}

KEST_REGISTER(BoneFollower, Component) { KEST_OPTIONAL_FIELDS(skeleton, bone, followRotation); }

// Needs a skeleton. The index is searched for again only when the rig or the bone's name changes;
// a failed search is remembered too.
int BoneFollower::BoneIndex() {
  const Ref<SkeletonData>& data = skeleton->Data();
  if (!data) return Rig::kNone;
  if (data->rig != rig_ || bone != found_) {
    rig_ = data->rig;
    found_ = bone;
    index_ = rig_->FindBone(bone);
  }
  return index_;
}

void BoneFollower::LateUpdate() {
  if (!skeleton) skeleton = GetNode()->GetInParents<Skeleton>();
  const std::optional<Affine> placement = skeleton ? skeleton->BonePlacement(BoneIndex()) : std::nullopt;
  // Without a skeleton, a figure or the named bone, the node stays where it is.
  if (!placement) return;
  const Affine world = skeleton->GetNode()->LocalToWorld() * *placement;
  const Handle<Node> parent = GetNode()->Parent();
  // The follower may hang anywhere in the tree, so the placement goes out to world space and back
  // into its own parent's.
  const Affine local = parent ? parent->LocalToWorld().Inverse() * world : world;
  GetNode()->SetLocalPosition(local.origin);
  // The angle is read off the x axis: an axis of 0,1 gives 90 degrees. Scale is not taken over.
  if (followRotation) GetNode()->SetRotation(std::atan2(local.xAxis.y, local.xAxis.x) / kRadiansPerDegree);
}

}  // namespace kest
