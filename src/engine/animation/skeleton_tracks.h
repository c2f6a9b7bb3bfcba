#pragma once

#include <vector>

#include "engine/animation/rig.h"

namespace kest {

struct TrackEntry {
  // Null for an empty entry, which lets the lower tracks or the rest pose show.
  const Rig::Animation* animation = nullptr;
  bool loop = false;
  float speed = 1;
  // The seconds over which it takes over from the entry before.
  float mixDuration = 0;
  // While queued: when it starts, in seconds from the start of the entry before; 0 for when that one ends.
  float delay = 0;
  // Seconds since it started, whatever its speed.
  float elapsed = 0;

  std::string_view Name() const { return animation ? std::string_view(animation->name) : ""; }
  float Duration() const { return animation ? animation->duration : 0; }
  // The place in the animation. One that does not loop holds its last pose.
  float Time() const;
  bool IsComplete() const { return elapsed * speed >= Duration(); }
};

// What a skeleton plays, now and next. Higher tracks override lower ones. A reference to an entry lasts until the
// next change.
class SkeletonTracks {
 public:
  // Drops the track's queue.
  TrackEntry& Set(int track, const TrackEntry& entry);
  // After a looping entry, no delay means the end of the pass that is running. On an idle track it starts at once.
  TrackEntry& Add(int track, const TrackEntry& entry);
  void Clear() { tracks_.clear(); }

  int Count() const { return static_cast<int>(tracks_.size()); }
  // Null when the track plays nothing.
  TrackEntry* Current(int track);

  // False when no pose can have changed.
  bool Advance(float seconds);
  // With `only` (a flag a bone), the other bones are left as they were.
  void Apply(Pose& pose, std::span<const char> only = {});

 private:
  struct Lane {
    TrackEntry previous;
    TrackEntry current;
    std::vector<TrackEntry> queue;

    void Begin(const TrackEntry& entry);
    void StartDue(float seconds);
    bool IsMixing() const { return current.elapsed < current.mixDuration; }
  };

  Lane& LaneAt(int track);

  std::vector<Lane> tracks_;
  Pose outgoing_;
};

}  // namespace kest
