#include "engine/base/enum.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/base/same_bytes.h"

namespace kest {

void EnumInfo::AddNext(std::string_view& names, int value) {
  constexpr std::string_view kSeparators = ", ";
  names.remove_prefix(names.find_first_not_of(kSeparators));
  const std::string_view name = names.substr(0, names.find_first_of(kSeparators));
  names.remove_prefix(name.size());
  members_.push_back({name, value});
}

std::string EnumInfo::NameOf(int value) const {
  const auto member = std::ranges::find(members_, value, &Member::value);
  return member == members_.end() ? std::to_string(value) : std::string(member->name);
}

// Wire records carry enumerations by name, many thousands in a login, so a name is found by its hash.
std::optional<int> EnumInfo::ValueOf(std::string_view name) const {
  const std::size_t mask = byName_.size() - 1;
  for (std::size_t slot = HashOf(name) & mask;; slot = (slot + 1) & mask) {
    const int index = byName_[slot];
    if (index < 0) return std::nullopt;
    const std::string_view candidate = members_[index].name;
    if (candidate.size() == name.size() && SameBytes(candidate.data(), name.data(), name.size())) {
      return members_[index].value;
    }
  }
}

void EnumInfo::IndexNames() {
  // At most half full, so that a miss ends soon.
  byName_.assign(std::bit_ceil(2 * members_.size() + 1), -1);
  const std::size_t mask = byName_.size() - 1;
  for (std::size_t index = 0; index < members_.size(); ++index) {
    std::size_t slot = HashOf(members_[index].name) & mask;
    while (byName_[slot] >= 0) slot = (slot + 1) & mask;
    byName_[slot] = static_cast<int>(index);
  }
}

// Names of one enumeration often share a long beginning and differ at their ends, so the length and the last two
// bytes tell most apart, and cost far less than hashing every byte.
std::size_t EnumInfo::HashOf(std::string_view name) {
  constexpr std::uint32_t kSpread = 0x9E3779B1;
  const std::size_t size = name.size();
  std::uint32_t hash = static_cast<std::uint32_t>(size);
  if (size > 0) hash = hash * 31 + static_cast<unsigned char>(name[size - 1]);
  if (size > 1) hash = hash * 31 + static_cast<unsigned char>(name[size - 2]);
  return (hash * kSpread) >> 16;
}

bool EnumInfo::Has(int value) const { return std::ranges::find(members_, value, &Member::value) != members_.end(); }

}  // namespace kest
