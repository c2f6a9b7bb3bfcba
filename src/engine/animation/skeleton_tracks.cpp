/*
 * Plays animations on numbered tracks, where each lane holds the entry now playing, the one it
 * took over from and a queue. Advance moves the lanes' times on and starts queued entries that
 * have come due; Apply then writes the lanes into the pose in ascending order. While an entry is
 * mixing in, its pose is blended with that of the entry before.
 */
#include "engine/animation/skeleton_tracks.h"

namespace kest {
namespace {

constexpr int kMaxTracks = 16;

// When the entry next reaches its end, in seconds from its start.
float EndAfter(const TrackEntry& entry, float elapsed) {
  if (!entry.animation) return entry.mixDuration;
  if (entry.speed <= 0) return std::numeric_limits<float>::infinity();
  const float pass = entry.Duration() / entry.speed;
  // A looping entry ends with the pass it is in: with passes of 2 s and 5 s elapsed, the next end
  // is at 6 s.
  return entry.loop ? pass * (std::floor(elapsed / pass) + 1) : pass;
}

void Apply(const TrackEntry& entry, Pose& pose, std::span<const char> only) {
  if (entry.animation) entry.animation->Apply(entry.Time(), pose, only);
}

// Looks cannot be blended: the incoming one shows at once. Turns take the short way round.
void MixFrom(const BonePose& outgoing, float weight, BonePose& bone) {
  bone.move = Lerp(outgoing.move, bone.move, weight);
  // The remainder lies within half a turn either way. From 350 to 10 at weight 0.25 it is 20, so
  // the result is 10 - 15 = -5, which is 355.
  bone.rotation -= std::remainder(bone.rotation - outgoing.rotation, 360.0f) * (1 - weight);
  bone.scale = Lerp(outgoing.scale, bone.scale, weight);
  bone.alpha = Lerp(outgoing.alpha, bone.alpha, weight);
}

}  // namespace

float TrackEntry::Time() const {
  if (!animation) return 0;
  return loop ? std::fmod(elapsed * speed, Duration()) : std::min(elapsed * speed, Duration());
}

void SkeletonTracks::Lane::Begin(const TrackEntry& entry) {
  // An entry that was never seen is nothing to mix from.
  if (current.elapsed > 0) previous = current;
  current = entry;
}

void SkeletonTracks::Lane::StartDue(float seconds) {
  while (!queue.empty()) {
    // The end is looked up from the time before this step; from the time after it, a loop would
    // always report a later end. Starting no earlier than that keeps an entry queued late from
    // being back-dated.
    const float before = std::max(current.elapsed - seconds, 0.0f);
    const float due = std::max(queue.front().delay > 0 ? queue.front().delay : EndAfter(current, before), before);
    if (current.elapsed < due) return;
    // The time past the due moment goes to the next entry, which may itself be over by then, hence
    // the loop.
    seconds = current.elapsed - due;
    Begin(queue.front());
    current.elapsed = seconds;
    queue.erase(queue.begin());
  }
}

SkeletonTracks::Lane& SkeletonTracks::LaneAt(int track) {
  if (track < 0 || track >= kMaxTracks) ThrowOutOfRange(track, kMaxTracks);
  if (track >= Count()) tracks_.resize(track + 1);
  return tracks_[track];
}

TrackEntry& SkeletonTracks::Set(int track, const TrackEntry& entry) {
  Lane& lane = LaneAt(track);
  lane.queue.clear();
  lane.Begin(entry);
  // With no earlier animation to blend from, a new one shows in full at once. An empty entry keeps
  // its fade.
  if (!lane.previous.animation && entry.animation) lane.current.mixDuration = 0;
  return lane.current;
}

TrackEntry& SkeletonTracks::Add(int track, const TrackEntry& entry) {
  Lane& lane = LaneAt(track);
  if (!lane.current.animation && lane.queue.empty()) return Set(track, entry);
  return lane.queue.emplace_back(entry);
}

TrackEntry* SkeletonTracks::Current(int track) {
  if (track < 0 || track >= Count() || !tracks_[track].current.animation) return nullptr;
  return &tracks_[track].current;
}

bool SkeletonTracks::Advance(float seconds) {
  if (seconds <= 0) return false;
  bool moving = false;
  for (Lane& lane : tracks_) {
    // Asked before the times move, so the step that reaches the end still counts as a change.
    moving |= lane.IsMixing() || lane.current.loop || !lane.current.IsComplete() || !lane.queue.empty();
    lane.previous.elapsed += seconds;
    lane.current.elapsed += seconds;
    lane.StartDue(seconds);
  }
  return moving;
}

void SkeletonTracks::Apply(Pose& pose, std::span<const char> only) {
  for (const Lane& lane : tracks_) {
    if (lane.IsMixing()) {
      // Both sides of the mix start from what the lower tracks left, so bones that neither
      // animation sets stay put.
      outgoing_ = pose;
      kest::Apply(lane.previous, outgoing_, only);
    }
    kest::Apply(lane.current, pose, only);
    if (!lane.IsMixing()) continue;
    const float weight = Eased(Ease::OutSine, lane.current.elapsed / lane.current.mixDuration);
    for (std::size_t i = 0; i < pose.size(); ++i) {
      if (only.empty() || only[i]) MixFrom(outgoing_[i], weight, pose[i]);
    }
  }
}

}  // namespace kest
