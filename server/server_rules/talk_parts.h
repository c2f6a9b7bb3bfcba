// Lines made of parts, and the day of talk that a channel remembers, so that no sentence of it comes round within a
// day, whatever fills its slots.
//
//   const ChatterLine& line = Words().chatter[i];
//   const auto said = Compose(line, TopicsOf(call.tables), {.guild = hers, .level = 12}, dice);
//   if (said && !IsSaidWithinADay(state.said_today, line.text)) RememberSaid(state.said_today, line.text, at, now);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/list.h"
#include "server/server_rules/neighbours.h"

namespace kest::server {

// What the world holds for the talk to name: the friends one may recruit, what one meets on the way, and where.
struct TalkTopics {
  std::vector<std::string> heroes;
  std::vector<std::string> monsters;
  std::vector<std::string> bosses;
  std::vector<std::string> grounds;
  std::vector<std::string> stages;
};
TalkTopics TopicsOf(const KeTableSet& tables);

// A line as it is said, and what is said to it, its slots filled alike.
struct ComposedLine {
  std::string text;
  std::string answer;
};
// What a line may tell of the one who says it: her guild, empty for none, her level and her party's power.
struct SpeakerFigures {
  std::string_view guild;
  int level = 0;
  std::int64_t power = 0;
};
// The line with its slots filled by the dice and the speaker's figures; none when a slot has nothing to name, as a
// guild for one in none.
std::optional<ComposedLine> Compose(const ChatterLine& line, const TalkTopics& topics, const SpeakerFigures& speaker,
                                    std::uint64_t dice);

// A sentence is a line as written, before its slots and the name it is said to are filled: players hear "Pulled %1
// twice in a row today" as one sentence, whichever hero it names.
// Whether the channel said that sentence within the last day.
bool IsSaidWithinADay(const List<std::int64_t>& window, std::string_view sentence);
// The channel said that sentence at `at`; what it said a day before `now` is forgotten.
void RememberSaid(List<std::int64_t>& window, std::string_view sentence, std::int64_t at, std::int64_t now);

}  // namespace kest::server
