// When a premium battle pass bought late holds for the season after its own, read alike by the server that grants it
// and the popup that tells the player before she pays.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class KeTableSet;

// Less than a day is too little to play a season through: bought then, the pass holds for the next one as well.
inline constexpr std::int64_t kPassCarriesOnWithinSeconds = 24 * 60 * 60;

// A date of the Pass table in Unix seconds; 0 for none.
std::int64_t PassSecondsOf(const std::string& text);

// The season that takes over from this one: the first to start after it ends; null after the last.
Ref<KeTablePassData> NextPassSeason(const KeTableSet& tables, const KeTablePassData& season);

// The season that a premium pass bought with so many seconds of its own left (none or less once it is over) carries
// into as well, or null when it holds for its own alone.
Ref<KeTablePassData> PassCarriesInto(const KeTableSet& tables, const KeTablePassData& season, std::int64_t secondsLeft);

}  // namespace kest
