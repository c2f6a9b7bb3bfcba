/*
 * Turns short texts into keyed values and reads them back at a given time. The text is split at
 * blanks, each key word becomes a time, a value text and an ease, and missing times are filled in
 * before the value texts are parsed. Malformed input ends in std::invalid_argument, so a caller
 * gets a complete result or none. Evaluation relies on times that do not go back, which parsing
 * checks.
 */
#include "engine/animation/curve.h"

#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
// Cannot clash with a written time, since ParseWord refuses negative ones.
constexpr float kUntimed = -1;

[[noreturn]] void RefuseCurve(std::string_view text, std::string_view expected) {
  throw std::invalid_argument(Format("'{0}' is not {1}", text, expected));
}

float ParseNumber(std::string_view text) {
  const std::optional<float> number = ParseFloat(text);
  if (!number || !std::isfinite(*number)) RefuseCurve(text, "a number");
  return *number;
}

KeyValue ParseHexColor(std::string_view text) {
  // Seven characters hold three pairs of digits and leave alpha at 1; nine hold four. "#ff8800"
  // becomes 1, 136 / 255, 0, 1.
  if (text.size() != 7 && text.size() != 9) RefuseCurve(text, "a colour");
  KeyValue color{{1, 1, 1, 1}};
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    const char* digits = text.data() + 1 + 2 * i;
    unsigned byte = 0;
    // from_chars is content with one digit, so the end pointer shows whether both characters were
    // read.
    if (std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) RefuseCurve(text, "a colour");
    color.channels[i] = byte / 255.0f;
  }
  return color;
}

Keys::Word ParseWord(std::string_view text, Ease ease) {
  Keys::Word word{kUntimed, text, ease};
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    word.time = ParseNumber(text.substr(0, colon));
    if (word.time < 0) RefuseCurve(text, "a key: its time is negative");
    word.value.remove_prefix(colon + 1);
  }
  // A slash stays in the value unless an ease follows it, so names may contain slashes.
  // "0.2:1.1/OutQuad" gives 0.2, "1.1" and OutQuad.
  if (const auto slash = word.value.rfind('/'); slash != std::string_view::npos) {
    if (const auto own = ParseEnum<Ease>(word.value.substr(slash + 1))) {
      word.ease = *own;
      word.value = word.value.substr(0, slash);
    }
  }
  return word;
}

// Needs at least one word. With length 1, four untimed words get 0, 1/3, 2/3 and 1. Equal times
// are accepted and make the value jump.
void SpreadUntimed(std::vector<Keys::Word>& words, float length) {
  // Both ends get their times first, so that every untimed run lies between two timed words.
  if (words.front().time == kUntimed) words.front().time = 0;
  if (words.back().time == kUntimed) words.back().time = length;
  std::size_t timed = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i].time == kUntimed) continue;
    if (words[i].time < words[timed].time) throw std::invalid_argument("the keys go back in time");
    for (std::size_t between = timed + 1; between < i; ++between)
      words[between].time = Lerp(words[timed].time, words[i].time, static_cast<float>(between - timed) / (i - timed));
    timed = i;
  }
}

}  // namespace

// The views point into `text`, which must outlive them.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (auto start = text.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    const auto end = text.find_first_of(kBlanks, start);
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kBlanks, end);
  }
  return words;
}

KeyValue KeyValue::Parse(std::string_view text) {
  if (text.starts_with('#')) return ParseHexColor(text);
  KeyValue value;
  const auto comma = text.find(',');
  // The first number fills all channels before a second replaces one: "10,-4" gives 10, -4, 10,
  // 10. Read as a colour, "0.5" therefore sets alpha to 0.5 as well.
  value.channels.fill(ParseNumber(text.substr(0, comma)));
  if (comma != std::string_view::npos) value.channels[1] = ParseNumber(text.substr(comma + 1));
  return value;
}

std::vector<Keys::Word> Keys::ParseWords(std::string_view text, float length, Ease ease) {
  std::vector<std::string_view> texts = SplitWords(text);
  // Taken off before the words are parsed, so it is not read as a key; a key's own ease still wins
  // over it.
  if (const auto common = texts.empty() ? std::nullopt : ParseEnum<Ease>(texts.back())) {
    ease = *common;
    texts.pop_back();
  }
  if (texts.empty()) throw std::invalid_argument("there are no keys");
  std::vector<Word> words;
  for (const std::string_view word : texts) words.push_back(ParseWord(word, ease));
  SpreadUntimed(words, length);
  return words;
}

Keys Keys::Parse(std::string_view text, float length, Ease ease) {
  std::vector<Keyframe> keys;
  for (const Word& word : ParseWords(text, length, ease))
    keys.push_back({word.time, KeyValue::Parse(word.value), word.ease});
  return Keys(std::move(keys));
}

KeyValue Keys::At(float time) const {
  if (keys_.empty()) return {};
  const Keyframe* first = keys_.data();
  const Keyframe* to = first;
  // Stops at the first key later than `time`. Of several keys at the same time the last one
  // counts, and the division below never meets a zero span.
  for (const Keyframe* end = first + keys_.size(); to->time <= time;)
    if (++to == end) return keys_.back().value;
  if (to == first) return to->value;

  const Keyframe& from = to[-1];
  // The ease belongs to the key being approached. For "0 0.2:1.1 1 OutQuad" at 0.1, half the way
  // eases to 0.75 and the value is 0.825.
  const float progress = Eased(to->ease, (time - from.time) / (to->time - from.time));
  KeyValue value;
  for (std::size_t i = 0; i < value.channels.size(); ++i)
    value.channels[i] = Lerp(from.value.channels[i], to->value.channels[i], progress);
  return value;
}

Curve Curve::Parse(std::string_view text) {
  // A lone ease name leaves the keys empty, which is how Evaluate knows to use the ease.
  if (const auto ease = ParseEnum<Ease>(text)) return *ease;
  Curve curve;
  curve.keys_ = Keys::Parse(text, 1, Ease::Linear);
  return curve;
}

float Curve::Evaluate(float time) const { return keys_.All().empty() ? Eased(ease_, time) : keys_.At(time).Number(); }

Gradient Gradient::Parse(std::string_view text) {
  Gradient gradient;
  gradient.keys_ = Keys::Parse(text, 1, Ease::Linear);
  return gradient;
}

Color Gradient::Evaluate(float time) const { return keys_.All().empty() ? kWhite : keys_.At(time).AsColor(); }

void ParseField(std::string_view text, Curve& value) { value = Curve::Parse(text); }
void ParseField(std::string_view text, Gradient& value) { value = Gradient::Parse(text); }

}  // namespace kest
