#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

struct ShortBytes;

// The names of an enumeration's members, in declaration order.
class EnumInfo {
 public:
  struct Member {
    std::string_view name;
    int value;
  };

  // `names` is a literal that lists the members with commas between them.
  template <class E>
  EnumInfo(std::string_view typeName, std::string_view names, std::initializer_list<E> values) : typeName_(typeName) {
    for (const E value : values) AddNext(names, static_cast<int>(value));
    IndexNames();
  }

  std::string_view TypeName() const { return typeName_; }
  const std::vector<Member>& Members() const { return members_; }
  // The decimal number when no member has the value.
  std::string NameOf(int value) const;
  // By exact name only.
  std::optional<int> ValueOf(std::string_view name) const;
  // The same for a name held as words, which a decode finds in a few steps that do not depend on its length.
  std::optional<int> ValueOf(const ShortBytes& name) const;
  bool Has(int value) const;

 private:
  void AddNext(std::string_view& names, int value);
  void IndexNames();
  static std::size_t HashOf(std::string_view name);
  static std::size_t HashOf(const ShortBytes& name);

  std::string_view typeName_;
  std::vector<Member> members_;
  // Open addressing by the hash of a name: the index of its member, or -1.
  std::vector<int> byName_;
  // The names of up to ShortBytes::kMost bytes by the hash of their words, held in the slots themselves, so that a
  // look-up reads one line; a slot of no member has a size no name has.
  struct ShortSlot {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint32_t size = ~std::uint32_t{0};
    int value = 0;
  };
  std::vector<ShortSlot> byShortName_;
};

// Follows an enumeration, at namespace scope, to give it names: `KEST_ENUM(EColour, Red, Green);`
#define KEST_ENUM(E, ...)                                                                      \
  inline const ::kest::EnumInfo& DescribeEnum(E) {                                             \
    using enum E;                                                                              \
    [[clang::no_destroy]] static const ::kest::EnumInfo info(#E, #__VA_ARGS__, {__VA_ARGS__}); \
    return info;                                                                               \
  }                                                                                            \
  static_assert(true)

template <class E>
concept NamedEnum = requires(E value) { DescribeEnum(value); };

template <NamedEnum E>
std::string EnumName(E value) {
  return DescribeEnum(value).NameOf(static_cast<int>(value));
}

template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view name) {
  const std::optional<int> value = DescribeEnum(E{}).ValueOf(name);
  return value ? std::optional(static_cast<E>(*value)) : std::nullopt;
}

template <NamedEnum E>
std::vector<E> EnumValues() {
  std::vector<E> values;
  for (const auto& member : DescribeEnum(E{}).Members()) values.push_back(static_cast<E>(member.value));
  return values;
}

}  // namespace kest
