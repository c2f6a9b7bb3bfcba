#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/enum.h"
#include "engine/base/nullable_string.h"

namespace kest {

class DateTime;
class TimeSpan;

// One value to be put into a text. It owns what it holds, so it can be kept and copied.
class FormatArg {
 public:
  FormatArg(std::nullptr_t = nullptr) {}
  FormatArg(const char* text) : text_(text ? text : "") {}
  FormatArg(std::string_view text) : text_(text) {}
  FormatArg(const std::string& text) : text_(text) {}
  // As written: what a player wrote brings no markup into the text.
  FormatArg(const PlayerString& text);
  FormatArg(char letter) : text_(1, letter) {}
  FormatArg(float value) : kind_(Kind::Float), real_(value) {}
  FormatArg(double value) : kind_(Kind::Double), real_(value) {}
  FormatArg(const DateTime& time);
  FormatArg(const TimeSpan& span);

  // A template, so that a stray pointer does not turn into "True".
  template <std::same_as<bool> B>
  FormatArg(B value) : text_(value ? "True" : "False") {}

  template <std::integral I>
    requires(!std::same_as<I, bool>)
  FormatArg(I value)
      : kind_(std::is_signed_v<I> ? Kind::Signed : Kind::Unsigned),
        width_(sizeof(I)),
        integer_(static_cast<std::int64_t>(value)) {}

  // Shown by name when it has names, unless a number format is asked for.
  template <class E>
    requires std::is_enum_v<E>
  FormatArg(E value) : FormatArg(static_cast<int>(value)) {
    if constexpr (NamedEnum<E>) text_ = EnumName(value);
  }

  std::string ToString(std::string_view format = {}) const;

 private:
  enum class Kind : std::uint8_t { Text, Signed, Unsigned, Float, Double, Date, Span };

  Kind kind_ = Kind::Text;
  std::uint8_t width_ = 0;
  std::int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
};

// Fills "{index[,width][:format]}" items; "{{" and "}}" stand for braces. An item that is malformed or has no argument
// stays as it is written.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  return FormatList(pattern, std::array<FormatArg, sizeof...(Args)>{FormatArg(args)...});
}

// Numbers take N, F, P, D, X or G with an optional precision ("N0"), or a picture ("00", "0.#", "#,##0"). A float keeps
// 7 significant digits and a double 15; halves round away from zero. For times see date_time.h.
std::string ToString(const FormatArg& value, std::string_view format = {});

}  // namespace kest
