#include "engine/text/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "engine/async/clock.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr int kLastYear = 9999;
constexpr std::int64_t kMaxTicks = 3'652'059 * kTicksPerDay - 1;
constexpr int kDaysBeforeEpoch = 719'162;
constexpr int kFractionDigits = 7;

std::chrono::year_month_day CalendarDate(std::int64_t ticks) {
  return std::chrono::sys_days(std::chrono::days(ticks / kTicksPerDay - kDaysBeforeEpoch));
}

TimeSpan ZoneOffsetAt(DateTime utc) {
  const std::time_t seconds = utc.ToUnixSeconds();
  std::tm local{};
  return localtime_r(&seconds, &local) ? TimeSpan::FromSeconds(local.tm_gmtoff) : TimeSpan();
}

struct Fields {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  bool HasValidTime() const {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
  }

  std::optional<DateTime> ToDateTime() const {
    if (year < 1 || year > kLastYear || month < 1 || month > 12 || !HasValidTime()) return std::nullopt;
    if (day < 1 || day > DateTime::DaysInMonth(year, month)) return std::nullopt;
    const std::chrono::sys_days date = std::chrono::year(year) / month / day;
    return DateTime() + TimeSpan(date.time_since_epoch().count() + kDaysBeforeEpoch, hour, minute, second);
  }

  int* Named(char letter) {
    const std::size_t index = std::string_view("yMdHms").find(letter);
    return index == std::string_view::npos ? nullptr : std::array{&year, &month, &day, &hour, &minute, &second}[index];
  }
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Skip(std::string_view anyOf) {
    if (AtEnd() || !Contains(anyOf, rest_.substr(0, 1))) return false;
    rest_.remove_prefix(1);
    return true;
  }

  std::string_view Digits(std::size_t most) {
    const std::string_view digits = rest_.substr(0, std::min(most, rest_.find_first_not_of("0123456789")));
    rest_.remove_prefix(digits.size());
    return digits;
  }

  // -1 when there is none.
  int Number(std::size_t mostDigits) { return ParseInt(Digits(mostDigits)).value_or(-1); }

  std::optional<TimeSpan> TimeOfDay() {
    Fields time{.hour = Number(2)};
    time.minute = Skip(":") ? Number(2) : -1;
    if (Skip(":")) time.second = Number(2);
    if (!time.HasValidTime()) return std::nullopt;
    const std::string_view fraction = Skip(".") ? Digits(std::string_view::npos).substr(0, kFractionDigits) : "";
    return TimeSpan(time.hour, time.minute, time.second) +
           TimeSpan(*ParseInt(PadRight(fraction, kFractionDigits, '0')));
  }

  std::optional<TimeSpan> ZoneOffset() {
    if (Skip("Z")) return TimeSpan();
    const int sign = rest_.starts_with('-') ? -1 : 1;
    if (!Skip("+-")) return std::nullopt;
    const int hours = Number(2);
    Skip(":");
    const int minutes = AtEnd() ? 0 : Number(2);
    if (hours < 0 || minutes < 0) return std::nullopt;
    return TimeSpan(sign * hours, sign * minutes, 0);
  }

 private:
  std::string_view rest_;
};

int RunLength(std::string_view format) { return std::min(format.find_first_not_of(format[0]), format.size()); }

// Replaces each run of one letter by `field(letter, count)`. Quoted and backslashed letters are copied.
template <class Field>
std::string Expand(std::string_view format, Field field) {
  std::string text;
  while (!format.empty()) {
    std::size_t used = RunLength(format);
    if (format[0] == '\\') {
      text += format.substr(1, 1);
      used = 2;
    } else if (format[0] == '\'') {
      const std::string_view quoted = format.substr(1, format.find('\'', 1) - 1);
      text += quoted;
      used = quoted.size() + 2;
    } else {
      text += field(format[0], static_cast<int>(used));
    }
    format.remove_prefix(std::min(used, format.size()));
  }
  return text;
}

std::string Padded(std::int64_t number, int width) { return PadLeft(std::to_string(std::abs(number)), width, '0'); }

std::string SpanField(TimeSpan span, char letter, int count) {
  switch (letter) {
    case 'd': return Padded(span.Days(), count);
    case 'H':
    case 'h': return Padded(span.Hours(), count);
    case 'm': return Padded(span.Minutes(), count);
    case 's': return Padded(span.Seconds(), count);
    case 'f': return Padded(span.Ticks() % kTicksPerSecond, kFractionDigits).substr(0, count);
    default: return std::string(count, letter);
  }
}

std::string DateField(DateTime time, char letter, int count) {
  switch (letter) {
    case 'y': return Padded(count <= 2 ? time.Year() % 100 : time.Year(), count);
    case 'M': return Padded(time.Month(), count);
    case 'd': return Padded(time.Day(), count);
    case 'h': return Padded((time.Hour() + 11) % 12 + 1, count);
    case 't': return std::string(time.Hour() < 12 ? "AM" : "PM").substr(0, count);
    case 'z': {
      const TimeSpan offset = time - time.ToUniversalTime();
      return (offset < TimeSpan() ? "-" : "+") + offset.ToString(count < 3 ? "hh" : "hh:mm");
    }
    default: return SpanField(time.TimeOfDay(), letter, count);
  }
}

}  // namespace

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds)
    : TimeSpan(FromSeconds(((days * 24.0 + hours) * 60 + minutes) * 60 + seconds)) {}

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  constexpr double kLimit = INT64_MAX / kTicksPerMillisecond;
  if (std::isnan(milliseconds)) return {};
  return TimeSpan(std::llround(std::clamp(milliseconds, -kLimit, kLimit)) * kTicksPerMillisecond);
}

std::optional<TimeSpan> TimeSpan::Parse(std::string_view text) {
  if (const auto days = ParseInt(text)) return FromDays(*days);
  const std::string trimmed = Trim(text);
  Scanner scanner(trimmed);
  const bool negative = scanner.Skip("-");
  int days = 0;
  if (trimmed.find('.') < trimmed.find(':')) {
    days = scanner.Number(7);
    if (days < 0 || !scanner.Skip(".")) return std::nullopt;
  }
  const auto time = scanner.TimeOfDay();
  if (!time || !scanner.AtEnd()) return std::nullopt;
  const TimeSpan span = FromDays(days) + *time;
  return negative ? -span : span;
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(ticks_, other.ticks_, &sum)) sum = ticks_ < 0 ? INT64_MIN : INT64_MAX;
  return TimeSpan(sum);
}

std::string TimeSpan::ToString(std::string_view format) const {
  if (format.empty()) {
    return ToString(Format("{0}{1}hh:mm:ss{2}", ticks_ < 0 ? "-" : "", Days() != 0 ? "d." : "",
                           ticks_ % kTicksPerSecond != 0 ? ".fffffff" : ""));
  }
  return Expand(format, [&](char letter, int count) { return SpanField(*this, letter, count); });
}

DateTime::DateTime(std::int64_t ticks) : ticks_(std::clamp<std::int64_t>(ticks, 0, kMaxTicks)) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
  const auto time = Fields{year, month, day, hour, minute, second}.ToDateTime();
  if (!time)
    throw std::out_of_range(Format("no such time: {0}-{1}-{2} {3}:{4}:{5}", year, month, day, hour, minute, second));
  *this = *time;
}

DateTime DateTime::UtcNow() { return FromUnixSeconds(Clock::UtcSeconds()); }

int DateTime::DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) throw std::out_of_range(Format("no such month: {0}", month));
  return static_cast<unsigned>((std::chrono::year(year) / month / std::chrono::last).day());
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  const std::string trimmed = Trim(text);
  Scanner scanner(trimmed);
  const bool yearFirst = trimmed.find_first_of("-/.") > 2;
  const int first = scanner.Number(4);
  const int second = scanner.Skip("-/.") ? scanner.Number(2) : -1;
  const int third = scanner.Skip("-/.") ? scanner.Number(4) : -1;
  const auto date = (yearFirst ? Fields{first, second, third} : Fields{third, first, second}).ToDateTime();
  if (!date || scanner.AtEnd()) return date;

  const auto time = scanner.Skip(" T") ? scanner.TimeOfDay() : std::nullopt;
  if (!time) return std::nullopt;
  if (scanner.AtEnd()) return *date + *time;

  scanner.Skip(" ");
  const auto offset = scanner.ZoneOffset();
  if (!offset || !scanner.AtEnd()) return std::nullopt;
  return (*date + *time - *offset).ToLocalTime();
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view format) {
  Scanner scanner(text);
  Fields fields;
  while (!format.empty()) {
    int* field = fields.Named(format[0]);
    const int count = field ? RunLength(format) : 1;
    if (field) {
      const std::string_view digits = scanner.Digits(std::max(count, 2));
      if (std::ssize(digits) < count) return std::nullopt;
      *field = ParseInt(digits).value_or(-1) + (format[0] == 'y' && count <= 2 ? 2000 : 0);
    } else if (!scanner.Skip(format.substr(0, 1))) {
      return std::nullopt;
    }
    format.remove_prefix(count);
  }
  return scanner.AtEnd() ? fields.ToDateTime() : std::nullopt;
}

int DateTime::Year() const { return static_cast<int>(CalendarDate(ticks_).year()); }
int DateTime::Month() const { return static_cast<unsigned>(CalendarDate(ticks_).month()); }
int DateTime::Day() const { return static_cast<unsigned>(CalendarDate(ticks_).day()); }

DateTime DateTime::ToLocalTime() const { return *this + ZoneOffsetAt(*this); }
DateTime DateTime::ToUniversalTime() const { return *this - ZoneOffsetAt(*this - ZoneOffsetAt(*this)); }

DateTime DateTime::AddMonths(int months) const {
  const auto total = std::clamp<std::int64_t>(Year() * 12LL + Month() - 1 + months, 12, kLastYear * 12 + 11);
  const int year = total / 12;
  const int month = total % 12 + 1;
  return DateTime(year, month, std::min(Day(), DaysInMonth(year, month))) + TimeOfDay();
}

std::string DateTime::ToString(std::string_view format) const {
  if (format.empty()) format = "MM/dd/yyyy HH:mm:ss";
  return Expand(format, [&](char letter, int count) { return DateField(*this, letter, count); });
}

}  // namespace kest
