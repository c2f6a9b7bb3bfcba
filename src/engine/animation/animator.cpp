/*
 * Plays clips by sampling their tracks at a state's time and applying the values to nodes. Sample
 * picks the state, resolves one target for each track and shows the pose; Play does the same and
 * sets the clip running. Update then advances the time, shows the new pose and fires the events it
 * passed. Hooks and handlers may start another clip in the midst of this, so playCount_ rises with
 * each successful Sample and the loops stop when it has changed.
 */
#include "engine/animation/animator.h"

#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/resources/definition.h"
#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

Ref<AnimationClip> StockClip(std::string_view name) {
  const Ref<ClipSet> stock = Resources::Load<ClipSet>(ClipSet::kStockPath);
  return stock ? stock->Find(name) : nullptr;
}

}  // namespace

void ParseField(std::string_view text, ClipList& value) {
  value.clips.clear();
  // A semicolon makes the whole text one written-out clip, so that form cannot be mixed with names
  // or paths.
  if (Contains(text, ";")) return value.clips.push_back(Share(AnimationClip::Parse(text)));
  for (const std::string_view word : SplitWords(text)) {
    if (Contains(word, "/")) {
      std::ranges::copy(ParseDefinitionField<ClipSet>(word)->All(), std::back_inserter(value.clips));
    } else if (const Ref<AnimationClip> clip = StockClip(word)) {
      value.clips.push_back(clip);
    } else {
      throw std::invalid_argument(Format("there is no stock clip {0}", word));
    }
  }
}

KEST_REGISTER(Animator, Component) {
  KEST_FIELD_AS("clips", clips_);
  KEST_FIELD_AS("play", playOnEnable_);
  KEST_FIELD_AS("delay", delay_);
  KEST_OPTIONAL_FIELDS(speed);
  KEST_HANDLERS(PlayClip, Stop);
}

void Animator::OnCreate() {
  for (const Ref<AnimationClip>& clip : clips_.clips) AddClip(clip);
  default_ = playOnEnable_;
  // The animator's own clips are searched first, so one of them hides a stock clip of the same
  // name.
  if (default_.empty() || State(default_)) return;
  if (const Ref<AnimationClip> clip = StockClip(default_)) return AddClip(clip);
  LogError(Format("{0} has no clip {1}", GetNode()->Path(), default_));
}

void Animator::OnEnable() {
  // Play clears wait_, so the delay has to be set after it. The field decides whether something
  // starts; which clip it is comes from default_, which SetDefaultClip may have changed.
  if (!playOnEnable_.empty() && Play()) wait_ = delay_;
}

// The deque keeps its elements in place when it grows at the end, which current_ and the pointers
// given out by State rely on.
void Animator::AddClip(Ref<AnimationClip> clip) { states_.push_back({std::move(clip)}); }

ClipState* Animator::State(std::string_view name) {
  const auto found = std::ranges::find(states_, name, &ClipState::Name);
  return found == states_.end() ? nullptr : &*found;
}

ClipState* Animator::StateAt(int index) { return index >= 0 && index < ClipCount() ? &states_[index] : nullptr; }

ClipState* Animator::Current() {
  if (current_) return current_;
  return default_.empty() ? StateAt(0) : State(default_);
}

float Animator::CurrentLength() { return Current() ? Current()->Length() : 0; }

bool Animator::Play() { return !states_.empty() && Play(default_.empty() ? states_.front().Name() : default_); }

bool Animator::Play(std::string_view name, float normalizedTime) {
  if (!Sample(name, normalizedTime)) return false;
  // With justStarted_ the next advance also fires events at the exact starting time, which would
  // otherwise count as passed.
  playing_ = justStarted_ = true;
  wait_ = 0;
  return true;
}

bool Animator::Sample(std::string_view name, float normalizedTime) {
  ClipState* state = State(name);
  // An unknown name returns before anything changes, so a running clip goes on.
  if (!state) return false;
  ++playCount_;
  playing_ = false;
  current_ = state;
  state->time = std::max(normalizedTime, 0.0f) * state->Length();
  targets_.clear();
  // A target that is not found still takes its place, because Show pairs targets_ and tracks by
  // index.
  for (const Track& track : state->clip->tracks) targets_.push_back(Resolve(track.target));
  Show();
  return true;
}

// The message names current_, so that must be set before any call.
Handle<Node> Animator::Resolve(const std::string& path) const {
  const Handle<Node> node = path == "." ? GetNode() : GetNode()->Find(path);
  if (!node) LogError(Format("The clip {0} finds no {1} below {2}", current_->Name(), path, GetNode()->Path()));
  return node;
}

void Animator::Update() {
  if (!playing_) return;
  if (wait_ > 0) {
    wait_ -= Clock::DeltaTime();
    // The frame that uses up the delay does not move the clip, and its surplus time is not carried
    // over.
    return;
  }
  ClipState& state = *current_;
  const AnimationClip& clip = *state.clip;
  const float from = state.time;
  const float rate = speed * state.speed;
  state.time = std::max(from + Clock::DeltaTime() * rate, 0.0f);
  if (!clip.loop) state.time = std::min(state.time, clip.length);
  // Cleared before the pose and the events, so a handler at the end finds the animator stopped,
  // and a clip started there is not stopped again.
  if (!clip.loop && (rate < 0 ? state.time == 0 : state.time == clip.length)) playing_ = false;

  const int play = playCount_;
  // Taken before Show, since a hook in there may start a clip that sets the flag for itself.
  const bool includeFrom = std::exchange(justStarted_, false);
  Show();
  if (play == playCount_) FireEvents(clip, from, state.time, includeFrom);
}

void Animator::Show() {
  const AnimationClip& clip = *current_->clip;
  // A looping state's time is never wrapped, so the pose is: with a length of 0.4, a time of 1.0
  // shows 0.2. Both parsers refuse a length of 0.
  const float time = clip.loop ? std::fmod(current_->time, clip.length) : std::min(current_->time, clip.length);
  // Switching a node on runs its hooks, which may start another clip.
  const int play = playCount_;
  for (std::size_t i = 0; i < targets_.size() && play == playCount_; ++i)
    if (Node* node = targets_[i].Get()) Apply(*node, clip.tracks[i].property, clip.tracks[i].keys.At(time));
}

void Animator::Apply(Node& node, TrackProperty property, const KeyValue& value) {
  switch (property) {
    case TrackProperty::Move: return Displace(node, value.Pair());
    case TrackProperty::Position: return node.SetAnchoredPosition(value.Pair());
    case TrackProperty::Rotation: return node.SetRotation(value.Number());
    case TrackProperty::Scale: return node.SetScale(value.Pair());
    case TrackProperty::Size: return node.SetSizeDelta(value.Pair());
    case TrackProperty::Active: return node.SetActive(value.Number() != 0);
    // Alpha adds the group it needs, while Color and Fill pass over a node without the matching
    // graphic.
    case TrackProperty::Alpha: node.GetOrAdd<CanvasGroup>()->alpha = Clamp01(value.Number()); return;
    case TrackProperty::Color:
      if (const auto graphic = node.Get<Graphic>()) graphic->SetColor(value.AsColor());
      return;
    case TrackProperty::Fill:
      if (const auto image = node.Get<Image>()) image->SetFillAmount(value.Number());
      return;
    case TrackProperty::Look: return;
  }
}

// A node that is not where it was last put has been placed anew, by a layout or by code.
void Animator::Displace(Node& node, Vec2 offset) {
  std::erase_if(displaced_, [](const Displaced& entry) { return !entry.node; });
  auto entry = std::ranges::find_if(displaced_, [&](const Displaced& other) { return other.node == &node; });
  const Vec2 position = node.AnchoredPosition();
  if (entry == displaced_.end()) entry = displaced_.insert(entry, {&node, position, position});
  // With a rest of 100 and an offset of 10 the node is shown at 110. Found there again, it keeps
  // its rest; found at 200, it was placed anew, and 200 becomes the rest. Without this the offsets
  // would add up from frame to frame.
  if (position != entry->shown) entry->rest = position;
  entry->shown = entry->rest + offset;
  node.SetAnchoredPosition(entry->shown);
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
  if (clip.events.empty()) return;
  const int play = playCount_;
  const int lastPass = clip.loop ? static_cast<int>(to / clip.length) : 0;
  // Starts one pass before that of `from`, because an event at the very end of a pass falls on the
  // same moment as the start of the next.
  for (int pass = clip.loop ? std::max(static_cast<int>(from / clip.length) - 1, 0) : 0; pass <= lastPass; ++pass) {
    for (const ClipEvent& event : clip.events) {
      const float at = pass * clip.length + event.time;
      // Takes what lies after `from` up to and including `to`, so an event on the border of two
      // frames fires once. In a loop of 0.4, going from 0.3 to 0.6 fires an event of 0.1 at 0.5,
      // in the second pass.
      if (at < from || (at == from && !includeFrom) || at > to) continue;
      Fire(event);
      // The handler may have started another clip or switched the animator off; the remaining
      // events belong to the old play.
      if (play != playCount_ || !IsActiveAndEnabled()) return;
    }
  }
}

void Animator::Fire(const ClipEvent& event) {
  for (Handle<Node> node = Resolve(event.target); node; node = node->Parent()) {
    for (const Handle<Component>& component : node->AllComponents(EngineWalk()))
      if (component && InvokeHandler(*component, event.handler, event.argument)) return;
  }
  // Also reached when the target was not found, after Resolve has logged its own error.
  LogError(Format("Nothing on or above {0} handles the event {1}", GetNode()->Path(), event.handler));
}

}  // namespace kest
