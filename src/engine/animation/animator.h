#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/animation/clip.h"
#include "engine/scene/component.h"

namespace kest {

// One clip of an animator. Changing `time` skips the events in between.
struct ClipState {
  Ref<AnimationClip> clip;
  float time = 0;
  float speed = 1;

  const std::string& Name() const { return clip->name; }
  float Length() const { return clip->length; }
  // 1 at the end, where it stays; a looping clip counts on.
  float NormalizedTime() const { return time / Length(); }
};

// As a field: stock clips by name and clip files by asset path ("PopIn Story/Stage"), or one clip written out
// (see AnimationClip::Parse).
struct ClipList {
  std::vector<Ref<AnimationClip>> clips;
};
void ParseField(std::string_view text, ClipList& value);

// Plays one clip at a time on its node and those below, on scaled time. What a clip changed stays when it ends.
// An event calls the handler of that name on the event's target or the nearest node above it, at any speed.
//
// Fields: `clips`; `play`, a stock clip or one of those that starts whenever the animator is enabled; `speed`; and
// `delay`, for which that clip holds its start.
class Animator : public Component {
  KEST_COMPONENT;

 public:
  void AddClip(Ref<AnimationClip> clip);
  int ClipCount() const { return static_cast<int>(states_.size()); }
  // These give null when there is none. States stay where they are for the animator's life.
  ClipState* State(std::string_view name);
  ClipState* StateAt(int index);
  // The one that plays or played last; before that, the default.
  ClipState* Current();
  // 0 without a clip.
  float CurrentLength();

  // Restarts the default clip: the one named by `play` or SetDefaultClip, else the first.
  bool Play();
  // Shows the first pose at once. False when there is no such clip.
  bool Play(std::string_view name, float normalizedTime = 0);
  void SetDefaultClip(std::string name) { default_ = std::move(name); }
  void Stop() { playing_ = false; }
  // Stops, and shows one pose of a clip without its events. False when there is no such clip.
  bool Sample(std::string_view name, float normalizedTime);
  bool IsPlaying() const { return playing_; }
  bool IsPlaying(std::string_view name) const { return playing_ && current_->Name() == name; }

  // Multiplies each state's own.
  float speed = 1;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void Update() override;

 private:
  // Where a node that `move` tracks displace belongs, and where it was last put.
  struct Displaced {
    Handle<Node> node;
    Vec2 rest;
    Vec2 shown;
  };

  void PlayClip(std::string name) { Play(name); }
  Handle<Node> Resolve(const std::string& path) const;
  void Show();
  void Apply(Node& node, TrackProperty property, const KeyValue& value);
  void Displace(Node& node, Vec2 offset);
  void FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
  void Fire(const ClipEvent& event);

  ClipList clips_;
  std::string playOnEnable_;
  float delay_ = 0;

  std::deque<ClipState> states_;
  std::string default_;
  ClipState* current_ = nullptr;
  std::vector<Handle<Node>> targets_;
  std::vector<Displaced> displaced_;
  float wait_ = 0;
  int playCount_ = 0;
  bool playing_ = false;
  bool justStarted_ = false;
};

}  // namespace kest
