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

std::optional<int> EnumInfo::ValueOf(const ShortBytes& name) const {
  const std::size_t mask = byShortName_.size() - 1;
  for (std::size_t slot = HashOf(name) & mask;; slot = (slot + 1) & mask) {
    const ShortSlot& held = byShortName_[slot];
    if ((held.low == name.low) & (held.high == name.high) & (held.size == name.size)) return held.value;
    if (held.size > ShortBytes::kMost) return std::nullopt;
  }
}

void EnumInfo::IndexNames() {
  // At most half full, so that a miss ends soon.
  const std::size_t slots = std::bit_ceil(2 * members_.size() + 1);
  byName_.assign(slots, -1);
  byShortName_.assign(slots, {});
  const std::size_t mask = slots - 1;
  for (std::size_t index = 0; index < members_.size(); ++index) {
    const std::string_view name = members_[index].name;
    std::size_t slot = HashOf(name) & mask;
    while (byName_[slot] >= 0) slot = (slot + 1) & mask;
    byName_[slot] = static_cast<int>(index);
    if (name.size() > ShortBytes::kMost || ValueOf(ShortBytesOf(name))) continue;
    const ShortBytes packed = ShortBytesOf(name);
    slot = HashOf(packed) & mask;
    while (byShortName_[slot].size <= ShortBytes::kMost) slot = (slot + 1) & mask;
    byShortName_[slot] = {packed.low, packed.high, static_cast<std::uint32_t>(packed.size), members_[index].value};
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

std::size_t EnumInfo::HashOf(const ShortBytes& name) {
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15;
  const std::uint64_t mixed = (name.low ^ std::rotl(name.high, 29) ^ name.size) * kSpread;
  return static_cast<std::size_t>(mixed >> 32);
}

bool EnumInfo::Has(int value) const { return std::ranges::find(members_, value, &Member::value) != members_.end(); }

}  // namespace kest
