/*
 * Picks the following season by comparing Unix seconds parsed from the table's texts, whatever the
 * order of the rows.
 */
#include "shared_rules/pass_carry.h"

#include "engine/text/date_time.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/table_set.h"

namespace kest {

std::int64_t PassSecondsOf(const std::string& text) {
  const auto time = DateTime::Parse(text);
  return time ? time->ToUnixSeconds() : 0;
}

Ref<KeTablePassData> NextPassSeason(const KeTableSet& tables, const KeTablePassData& season) {
  const std::int64_t end = PassSecondsOf(season.EndAt);
  Ref<KeTablePassData> next;
  for (const auto& row : tables.Pass()) {
    const std::int64_t start = PassSecondsOf(row->StartAt);
    // A season that starts in the very second this one ends is passed over. Of two equal starts
    // the first row stays.
    if (start > end && (!next || start < PassSecondsOf(next->StartAt))) next = row;
  }
  return next;
}

Ref<KeTablePassData> PassCarriesInto(const KeTableSet& tables, const KeTablePassData& season,
                                     std::int64_t secondsLeft) {
  // With 86,399 seconds left the next season is returned, with 86,400 null.
  if (secondsLeft >= kPassCarriesOnWithinSeconds) return nullptr;
  return NextPassSeason(tables, season);
}

}  // namespace kest
