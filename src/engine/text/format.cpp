#include "engine/text/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/text/date_time.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;
constexpr int kIntegerDigits = 20;
constexpr int kMaxWidth = 1000;

// A number as decimal digits, so that it rounds the way it reads: 0.digits x 10^point. Zero has no digits.
class Decimal {
 public:
  Decimal(bool negative, std::string digits, int point)
      : negative_(negative), digits_(std::move(digits)), point_(point) {
    Normalize();
  }

  static Decimal FromInteger(bool negative, std::uint64_t magnitude) {
    const std::string digits = std::to_string(magnitude);
    return {negative, digits, static_cast<int>(digits.size())};
  }

  static Decimal FromReal(double value, int significant) {
    char buffer[32];
    char* end =
        std::to_chars(buffer, std::end(buffer), std::abs(value), std::chars_format::scientific, significant - 1).ptr;
    char* mark = std::find(buffer, end, 'e');
    const int exponent = ParseInt({mark + 1, end}).value_or(0);
    return {value < 0, buffer[0] + std::string(buffer + 2, mark), exponent + 1};
  }

  std::string Sign() const { return negative_ ? "-" : ""; }

  void ShiftPoint(int places) {
    point_ += places;
    Normalize();
  }

  void Round(int decimals) {
    const int keep = point_ + decimals;
    if (keep >= std::ssize(digits_)) return;
    const bool up = keep >= 0 && digits_[keep] >= '5';
    digits_.resize(std::max(keep, 0));
    if (up) Increment();
    Normalize();
  }

  std::string Whole(int minDigits) const { return Digits(std::min(0, point_ - minDigits), point_); }
  std::string Fraction(int minDigits) const {
    return Digits(point_, std::max<int>(point_ + minDigits, digits_.size()));
  }

  std::string Fixed(int decimals, bool grouped) {
    Round(decimals);
    const std::string fraction = Fraction(decimals);
    return Sign() + (grouped ? Grouped(Whole(1)) : Whole(1)) + (fraction.empty() ? "" : "." + fraction);
  }

  std::string General(int significant) {
    Round(significant - point_);
    const int exponent = point_ - 1;
    if (exponent > -5 && exponent < significant) return Shortest();
    point_ = 1;
    return Shortest() + (exponent < 0 ? "E-" : "E+") + PadLeft(std::to_string(std::abs(exponent)), 2, '0');
  }

  static std::string Grouped(std::string whole) {
    for (auto at = std::ssize(whole) - 3; at > 0; at -= 3) whole.insert(at, ",");
    return whole;
  }

 private:
  std::string Shortest() { return Fixed(Fraction(0).size(), false); }

  std::string Digits(int from, int to) const {
    std::string text;
    for (int i = from; i < to; ++i) text += i >= 0 && i < std::ssize(digits_) ? digits_[i] : '0';
    return text;
  }

  void Increment() {
    while (digits_.ends_with('9')) digits_.pop_back();
    if (!digits_.empty()) {
      ++digits_.back();
      return;
    }
    digits_ = "1";
    ++point_;
  }

  void Normalize() {
    while (digits_.ends_with('0')) digits_.pop_back();
    if (!digits_.empty()) return;
    negative_ = false;
    point_ = 0;
  }

  bool negative_;
  std::string digits_;
  int point_;
};

// A letter with an optional precision, as in "N0". No format at all is the general one.
struct StandardFormat {
  char letter = 'G';
  bool lowerCase = false;
  std::optional<int> precision;

  static std::optional<StandardFormat> Parse(std::string_view format) {
    if (format.empty()) return StandardFormat{};
    const auto letter = static_cast<unsigned char>(format[0]);
    const std::string_view digits = format.substr(1);
    if (!std::isalpha(letter) || digits.size() > 2 || !std::ranges::all_of(digits, IsDigit)) return std::nullopt;
    return StandardFormat{static_cast<char>(std::toupper(letter)), std::islower(letter) != 0, ParseInt(digits)};
  }
};

// "0" is a digit that always shows, "#" one that shows when it matters; text before and after them is copied.
std::string FormatPicture(Decimal number, std::string_view picture) {
  const std::size_t first = picture.find_first_of("0#.");
  const std::size_t last = picture.find_last_of("0#");
  if (last == std::string_view::npos) return std::string(picture);
  if (Contains(picture, "%")) number.ShiftPoint(2);

  const std::string_view places = picture.substr(first, last + 1 - first);
  const std::string_view wholePlaces = places.substr(0, places.find('.'));
  const std::string_view fractionPlaces = places.substr(std::min(wholePlaces.size() + 1, places.size()));
  number.Round(fractionPlaces.size());

  std::string whole = number.Whole(std::ranges::count(wholePlaces, '0'));
  if (Contains(wholePlaces, ",")) whole = Decimal::Grouped(whole);
  const std::string fraction = number.Fraction(fractionPlaces.rfind('0') + 1);
  return number.Sign() + std::string(picture.substr(0, first)) + whole + (fraction.empty() ? "" : "." + fraction) +
         std::string(picture.substr(last + 1));
}

std::string FormatNumber(Decimal number, std::string_view format, int significant) {
  const auto standard = StandardFormat::Parse(format);
  if (!standard) return FormatPicture(number, format);
  const int decimals = standard->precision.value_or(2);
  switch (standard->letter) {
    case 'N': return number.Fixed(decimals, true);
    case 'F': return number.Fixed(decimals, false);
    case 'P': number.ShiftPoint(2); return number.Fixed(decimals, true) + " %";
    case 'D': number.Round(0); return number.Sign() + number.Whole(std::max(1, standard->precision.value_or(1)));
    default: return number.General(standard->precision > 0 ? *standard->precision : significant);
  }
}

std::string FormatInteger(std::int64_t value, bool isSigned, int width, std::string_view format) {
  const auto bits = static_cast<std::uint64_t>(value);
  if (format.empty()) return isSigned ? std::to_string(value) : std::to_string(bits);
  if (const auto standard = StandardFormat::Parse(format); standard && standard->letter == 'X') {
    char buffer[16];
    char* end = std::to_chars(buffer, std::end(buffer), bits & (UINT64_MAX >> (64 - 8 * width)), 16).ptr;
    const std::string hex = PadLeft({buffer, end}, standard->precision.value_or(0), '0');
    return standard->lowerCase ? hex : ToUpper(hex);
  }
  const bool negative = isSigned && value < 0;
  return FormatNumber(Decimal::FromInteger(negative, negative ? 0 - bits : bits), format, kIntegerDigits);
}

std::string FormatReal(double value, int significant, std::string_view format) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return FormatNumber(Decimal::FromReal(value, significant), format, significant);
}

// `item` is what stands between the braces.
std::optional<std::string> FormatItem(std::string_view item, std::span<const FormatArg> args) {
  if (item.empty() || !IsDigit(item[0])) return std::nullopt;
  const std::string_view head = item.substr(0, item.find(':'));
  const std::size_t comma = head.find(',');
  const std::optional<int> index = ParseInt(head.substr(0, comma));
  const std::optional<int> width = comma == std::string_view::npos ? 0 : ParseInt(head.substr(comma + 1));
  if (!index || *index >= std::ssize(args) || !width || *width > kMaxWidth || *width < -kMaxWidth) return std::nullopt;

  const std::string text = args[*index].ToString(item.substr(std::min(head.size() + 1, item.size())));
  return *width < 0 ? PadRight(text, -*width) : PadLeft(text, *width);
}

}  // namespace

FormatArg::FormatArg(const DateTime& time) : kind_(Kind::Date), integer_(time.Ticks()) {}
FormatArg::FormatArg(const TimeSpan& span) : kind_(Kind::Span), integer_(span.Ticks()) {}
FormatArg::FormatArg(const PlayerString& text) : text_(AsWritten(text)) {}

std::string FormatArg::ToString(std::string_view format) const {
  switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Signed:
    case Kind::Unsigned:
      if (format.empty() && !text_.empty()) return text_;
      return FormatInteger(integer_, kind_ == Kind::Signed, width_, format);
    case Kind::Float: return FormatReal(real_, kFloatDigits, format);
    case Kind::Double: return FormatReal(real_, kDoubleDigits, format);
    case Kind::Date: return DateTime(integer_).ToString(format);
    case Kind::Span: return TimeSpan(integer_).ToString(format);
  }
  return {};
}

std::string FormatList(std::string_view pattern, std::span<const FormatArg> args) {
  std::string text;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const char letter = pattern[at];
    if ((letter == '{' || letter == '}') && pattern.substr(at + 1).starts_with(letter)) {
      ++at;
    } else if (letter == '{') {
      const std::size_t close = pattern.find_first_of("{}", at + 1);
      const bool closed = close != std::string_view::npos && pattern[close] == '}';
      if (const auto item = closed ? FormatItem(pattern.substr(at + 1, close - at - 1), args) : std::nullopt) {
        text += *item;
        at = close;
        continue;
      }
    }
    text += letter;
  }
  return text;
}

std::string ToString(const FormatArg& value, std::string_view format) { return value.ToString(format); }

}  // namespace kest
