// Her daughter may not bear a hero's name, which would mix her up with a friend of hers: the naming screen and the
// server refuse it alike.
#pragma once

#include <string_view>

namespace kest {

class KeTableSet;

// Whether a hero of the tables goes by that name, whatever the case of its letters.
bool IsHeroName(const KeTableSet& tables, std::string_view name);

}  // namespace kest
