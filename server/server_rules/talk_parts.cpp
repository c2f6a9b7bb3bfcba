/*
 * Gathers the names that talk can mention, fills the slots of a line with them, and keeps a
 * channel's memory of recent sentences. `TopicsOf` builds the name lists, `Compose` picks from
 * them with the caller's dice, and an empty optional from `Fill` makes the whole line unusable.
 * The memory packs time and text digest into one number per sentence; `RememberSaid` writes it and
 * `IsSaidWithinADay` reads it, so both depend on the same layout.
 */
#include "server/server_rules/talk_parts.h"

#include <algorithm>
#include <cctype>

#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/string_tables.h"
#include "tables/table_set.h"

namespace kest::server {
namespace {

constexpr char kSlotMark = '%';
// A day's sentences are remembered as their time above a digest of their text.
constexpr int kDigestBits = 32;
// Selects the low 32 bits, which hold the digest; the bits above hold the time in seconds.
constexpr std::int64_t kDigestMask = (std::int64_t{1} << kDigestBits) - 1;

// 32-bit FNV-1a, relying on unsigned wrap-around. The cast keeps bytes of 0x80 and above from
// being sign-extended. Digests are kept in the window, so changing this calculation would stop
// earlier sentences from being recognised.
std::int64_t DigestOf(std::string_view text) {
  std::uint32_t digest = 2166136261U;
  for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 16777619U;
  return digest;
}

// A stage is named "1-3 Old Windmill" in the tables; players say the place.
std::string PlaceOf(const std::string& stage) {
  // A name is cut only if it starts with a digit and has a space after it, so "Old Windmill" stays
  // whole, as does an empty name.
  const std::size_t space = stage.find(' ');
  const bool isNumbered = space != std::string::npos && space > 0 && std::isdigit(static_cast<unsigned char>(stage[0]));
  return isNumbered ? stage.substr(space + 1) : stage;
}

// The pointer refers into `topics` or the shared word lists, not to a copy. Topics without a list
// give null. All topics are spelled out with no default, so a compiler can warn when a new one is
// not handled.
const std::vector<std::string>* NamesOf(Topic topic, const TalkTopics& topics) {
  switch (topic) {
    case Topic::Hero: return &topics.heroes;
    case Topic::Monster: return &topics.monsters;
    case Topic::Boss: return &topics.bosses;
    case Topic::Ground: return &topics.grounds;
    case Topic::Stage: return &topics.stages;
    case Topic::Snack: return &Words().snacks;
    case Topic::None:
    case Topic::Number:
    case Topic::OwnGuild:
    case Topic::OwnLevel:
    case Topic::OwnPower: break;
  }
  return nullptr;
}

constexpr std::int64_t kPowerPerThousand = 1000;

// An empty string means there is no slot to fill, while no value means the slot cannot be filled
// and the line must be dropped.
std::optional<std::string> Fill(Topic topic, const ChatterLine& line, const TalkTopics& topics,
                                const SpeakerFigures& speaker, std::uint64_t dice) {
  if (topic == Topic::None) return std::string();
  if (topic == Topic::OwnGuild) return speaker.guild.empty() ? std::nullopt : std::optional(std::string(speaker.guild));
  // A figure of her own is hers, never drawn: a party of 8,195 power is at 8 thousand.
  if (topic == Topic::OwnLevel) return speaker.level > 0 ? std::optional(std::to_string(speaker.level)) : std::nullopt;
  if (topic == Topic::OwnPower) {
    // Whole thousands, rounded down: a power of 999 gives 0, which counts as nothing to tell.
    const std::int64_t thousands = speaker.power / kPowerPerThousand;
    return thousands > 0 ? std::optional(std::to_string(thousands)) : std::nullopt;
  }
  if (topic == Topic::Number) {
    // Both ends are included: 5 to 9 is a span of 5, and dice 13 gives 5 + 3 = 8. If high is below
    // low, the span is 1 and the result is low, so the modulo never divides by zero.
    const auto span = static_cast<std::uint64_t>(std::max(line.numbers.high - line.numbers.low, 0) + 1);
    return std::to_string(line.numbers.low + static_cast<int>(dice % span));
  }
  const auto* names = NamesOf(topic, topics);
  if (!names || names->empty()) return std::nullopt;
  return (*names)[dice % names->size()];
}

// Goes over the text once and does not look at what it inserted, so a name that itself contains
// "%1" stays as it is. A mark not followed by 1 or 2 is copied as ordinary text.
std::string WithSlots(std::string_view text, const std::string& first, const std::string& second) {
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool isSlot = text[i] == kSlotMark && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2');
    if (!isSlot) {
      filled.push_back(text[i]);
      continue;
    }
    filled += text[++i] == '1' ? first : second;
  }
  return filled;
}

}  // namespace

TalkTopics TopicsOf(const KeTableSet& tables) {
  TalkTopics topics;
  // Text id 0 stands for no name, and the callers below leave out rows whose name comes back
  // empty.
  const auto nameOf = [&](int text) { return text != 0 ? tables.String().GetString(text) : std::string(); };
  for (const auto& row : tables.Character()) {
    const auto show = tables.CharShow()[row->Id];
    if (!show) continue;
    std::string name = nameOf(show->Name);
    if (name.empty()) continue;
    // Characters of other types, the main one among them, go into no list.
    if (row->Type == CharType::CT_CHAR_SUB)
      topics.heroes.push_back(std::move(name));
    else if (row->Type == CharType::CT_MONSTER)
      topics.monsters.push_back(std::move(name));
    else if (row->Type == CharType::CT_BOSS)
      topics.bosses.push_back(std::move(name));
  }
  for (const auto& row : tables.HuntGroup()) {
    if (std::string name = nameOf(row->Name); !name.empty()) topics.grounds.push_back(std::move(name));
  }
  for (const auto& row : tables.Hunt()) {
    if (std::string name = PlaceOf(nameOf(row->Name)); !name.empty()) topics.stages.push_back(std::move(name));
  }
  return topics;
}

std::optional<ComposedLine> Compose(const ChatterLine& line, const TalkTopics& topics, const SpeakerFigures& speaker,
                                    std::uint64_t dice) {
  const auto first = Fill(line.first, line, topics, speaker, Mix(dice));
  // The second slot mixes in a different constant, so that it does not simply repeat the first
  // slot's pick.
  auto second = Fill(line.second, line, topics, speaker, Mix(dice ^ 0x5bd1e995ULL));
  if (!first || !second) return std::nullopt;
  // Two slots of one kind name two things.
  if (line.second == line.first && line.first != Topic::None && *second == *first) {
    // One more draw is made, and a second match drops the line. Two slots for the same figure of
    // the speaker always match, so such a line is never said.
    second = Fill(line.second, line, topics, speaker, Mix(dice ^ 0x27d4eb2fULL));
    if (!second || *second == *first) return std::nullopt;
  }
  return ComposedLine{WithSlots(line.text, *first, *second), WithSlots(line.answer, *first, *second)};
}

bool IsSaidWithinADay(const List<std::int64_t>& window, std::string_view sentence) {
  // Compares digests only. The times are read in `RememberSaid`, when it clears out old entries.
  const std::int64_t digest = DigestOf(sentence);
  return std::ranges::any_of(window, [&](std::int64_t said) { return (said & kDigestMask) == digest; });
}

void RememberSaid(List<std::int64_t>& window, std::string_view sentence, std::int64_t at, std::int64_t now) {
  const std::int64_t dayAgo = now - kSecondsPerDay;
  // An entry exactly one day old is already dropped. Clearing on every write keeps the window from
  // growing beyond about a day of talk.
  std::erase_if(window, [&](std::int64_t said) { return (said >> kDigestBits) <= dayAgo; });
  window.push_back(at << kDigestBits | DigestOf(sentence));
}

}  // namespace kest::server
