#include "engine/base/enum.h"

#include <algorithm>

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

// Names of one enumeration often share a long beginning, so the last byte tells most of them apart first.
std::optional<int> EnumInfo::ValueOf(std::string_view name) const {
  for (const Member& member : members_) {
    if (member.name.size() == name.size() && (name.empty() || member.name.back() == name.back()) &&
        member.name == name) {
      return member.value;
    }
  }
  return std::nullopt;
}

bool EnumInfo::Has(int value) const { return std::ranges::find(members_, value, &Member::value) != members_.end(); }

}  // namespace kest
