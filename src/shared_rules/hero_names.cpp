/*
 * Compares names in lower case on both sides, stopping at the first hero that matches.
 */
#include "shared_rules/hero_names.h"

#include <algorithm>
#include <string>

#include "engine/text/strings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/string_tables.h"
#include "tables/table_set.h"

namespace kest {

bool IsHeroName(const KeTableSet& tables, std::string_view name) {
  const std::string wanted = ToLower(name);
  return std::ranges::any_of(tables.Character(), [&](const auto& row) {
    // Characters of another type, or without a CharShow row, give null here and never match.
    const auto show = row->Type == CharType::CT_CHAR_SUB ? tables.CharShow()[row->Id] : nullptr;
    return show && ToLower(tables.String().GetString(show->Name)) == wanted;
  });
}

}  // namespace kest
