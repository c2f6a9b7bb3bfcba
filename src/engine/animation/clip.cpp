/*
 * Reads clips from XML files and from one-line text, both through AddLine, which turns a line into
 * a track or into events. Line errors are thrown as std::invalid_argument, and AddLines gives them
 * the file and line number. A clip's length must be settled before its lines are read, because the
 * keys are parsed against it. ClipSet adds clips in file order, so `with` can reach only those
 * before.
 */
#include "engine/animation/clip.h"

#include "engine/resources/definition.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// A later track for the same thing replaces one taken over from another clip.
void SetTrack(AnimationClip& clip, Track track) {
  std::erase_if(clip.tracks,
                [&](const Track& old) { return old.target == track.target && old.property == track.property; });
  clip.tracks.push_back(std::move(track));
}

// Works on its own copy, so the base clip keeps its keys. Stretching from 0.4 to 0.8 is a factor
// of 2 and moves a key at 0.1 to 0.2.
Track Stretched(Track track, float factor) {
  std::vector<Keyframe> keys(track.keys.All().begin(), track.keys.All().end());
  for (Keyframe& key : keys) key.time *= factor;
  track.keys = Keys(std::move(keys));
  return track;
}

void AddEvents(AnimationClip& clip, std::string_view target, std::string_view keys) {
  for (const Keys::Word& word : Keys::ParseWords(keys, clip.length, Ease::Step)) {
    if (word.time > clip.length) throw std::invalid_argument("an event comes after the clip's end");
    // Splits at the first equals sign: "OnStar=3" gives the handler OnStar and the argument 3.
    // Without one the whole word is the handler.
    const auto equals = word.value.find('=');
    const std::string_view argument = equals == std::string_view::npos ? "" : word.value.substr(equals + 1);
    // Inserting behind equal times keeps events of the same moment in the order they were written,
    // which is the order they fire in.
    clip.events.insert(
        std::ranges::upper_bound(clip.events, word.time, {}, &ClipEvent::time),
        {word.time, std::string(target), std::string(word.value.substr(0, equals)), std::string(argument)});
  }
}

void ReadLooks(Track& track, std::string_view text, float length) {
  std::vector<Keyframe> keys;
  for (const Keys::Word& word : Keys::ParseWords(text, length, Ease::Step)) {
    // The key holds the index that the name is about to get, so this must come before the name is
    // added. Step keeps indices from blending.
    keys.push_back({word.time, {{static_cast<float>(track.names.size())}}, Ease::Step});
    track.names.emplace_back(word.value);
  }
  track.keys = Keys(std::move(keys));
}

void AddLine(AnimationClip& clip, std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.empty()) return;
  if (words.size() < 3) throw std::invalid_argument("a track needs a target, a property and keys");
  // Takes the rest of the line from the third word on, spaces included, which works because the
  // words are views into the line.
  const std::string_view keys = line.substr(words[2].data() - line.data());
  if (words[1] == "event") return AddEvents(clip, words[0], keys);

  std::string propertyName(words[1]);
  // Files write "scale" where the enum has Scale. The cast is needed because toupper is undefined
  // for negative characters.
  propertyName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(propertyName[0])));
  const auto property = ParseEnum<TrackProperty>(propertyName);
  if (!property) throw std::invalid_argument(Format("there is no property '{0}'", words[1]));

  Track track{std::string(words[0]), *property};
  if (*property == TrackProperty::Look)
    ReadLooks(track, keys, clip.length);
  else
    track.keys = Keys::Parse(keys, clip.length, *property == TrackProperty::Active ? Ease::Step : Ease::InOutSine);
  SetTrack(clip, std::move(track));
}

void AddLines(AnimationClip& clip, const XmlElement& element) {
  int number = element.textLine;
  for (const std::string& line : Split(element.text, '\n')) {
    try {
      AddLine(clip, line);
    } catch (const std::invalid_argument& error) {
      throw AuthoringError(element.file, number, error.what());
    }
    // Blank lines count too, so the reported number stays right.
    ++number;
  }
}

}  // namespace

Ref<ClipSet> ClipSet::Load(std::string_view assetPath) {
  const XmlElement root = ReadDefinition(assetPath, kExtension);
  root.Expect("clips", {});
  const auto set = MakeRef<ClipSet>();
  for (const XmlElement& child : root.children) set->Add(child);
  return set;
}

AnimationClip AnimationClip::Parse(std::string_view text) {
  const List<std::string> lines = Split(text, ';');
  const std::vector<std::string_view> head = SplitWords(lines[0]);
  const bool loop = head.size() == 3 && head[2] == "loop";
  // A head of any other shape gets length 0 and so ends in the error below.
  const float length = head.size() == 2 || loop ? KeyValue::Parse(head[1]).Number() : 0;
  if (length <= 0) throw std::invalid_argument("a clip starts with its name and length");
  AnimationClip clip{std::string(head[0]), length, loop};
  for (int i = 1; i < lines.Count(); ++i) AddLine(clip, lines[i]);
  return clip;
}

void ClipSet::Add(const XmlElement& element) {
  element.Expect("clip", {"name", "length", "loop", "with"});
  AnimationClip clip{.length = element.Number("length"), .loop = element.Flag("loop")};
  // Kept in a variable because the words are views into it.
  const std::string bases = element.Text("with");
  for (const std::string_view name : SplitWords(bases)) {
    const Ref<AnimationClip> base = Find(name);
    if (!base) element.Fail(Format("no earlier clip is named {0}", name));
    // Without a length of its own the clip takes the first base's, and later bases are stretched
    // to that. Events of a base are not taken over.
    if (clip.length == 0) clip.length = base->length;
    for (const Track& track : base->tracks) SetTrack(clip, Stretched(track, clip.length / base->length));
  }
  if (clip.length <= 0) element.Fail("a clip needs a length");
  // Comes after the bases, so the clip's own tracks replace theirs.
  AddLines(clip, element);

  const std::string names = element.Required("name");
  for (const std::string_view name : SplitWords(names)) {
    // Clips are added as the names are read, so a name repeated within one list fails as well.
    if (Find(name)) element.Fail(Format("there is a clip {0} already", name));
    clip.name = name;
    clips_.push_back(Share(clip));
  }
}

Ref<AnimationClip> ClipSet::Find(std::string_view name) const {
  const auto found = std::ranges::find_if(clips_, [&](const Ref<AnimationClip>& clip) { return clip->name == name; });
  return found == clips_.end() ? nullptr : *found;
}

}  // namespace kest
