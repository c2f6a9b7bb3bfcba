#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kest {

inline constexpr std::int64_t kTicksPerMillisecond = 10'000;
inline constexpr std::int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
inline constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

// A signed duration in ticks of 100 ns. Arithmetic saturates, so no number from the server can overflow it.
class TimeSpan {
 public:
  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds) {}
  TimeSpan(int days, int hours, int minutes, int seconds);

  // These round to the nearest millisecond.
  static TimeSpan FromMilliseconds(double milliseconds);
  static TimeSpan FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000); }
  static TimeSpan FromMinutes(double minutes) { return FromSeconds(minutes * 60); }
  static TimeSpan FromHours(double hours) { return FromMinutes(hours * 60); }
  static TimeSpan FromDays(double days) { return FromHours(days * 24); }
  // "[-][d.]h:m[:s[.fraction]]", or a number of days.
  static std::optional<TimeSpan> Parse(std::string_view text);

  constexpr std::int64_t Ticks() const { return ticks_; }
  int Days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
  int Hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
  int Minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
  int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
  int Milliseconds() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }
  double TotalDays() const { return static_cast<double>(ticks_) / kTicksPerDay; }
  double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
  double TotalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / kTicksPerMillisecond; }

  // Runs of d, h, m, s and f, without a sign, as in "hh:mm:ss". By default "[-][d.]hh:mm:ss[.fffffff]".
  std::string ToString(std::string_view format = {}) const;

  auto operator<=>(const TimeSpan&) const = default;
  TimeSpan operator-() const { return TimeSpan(ticks_ == INT64_MIN ? INT64_MAX : -ticks_); }
  TimeSpan operator+(TimeSpan other) const;
  TimeSpan operator-(TimeSpan other) const { return *this + -other; }
  TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
  TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

 private:
  std::int64_t ticks_ = 0;
};

// A date and a time of day, in ticks since 0001-01-01. It carries no zone, and stays within the years 1 to 9999.
class DateTime {
 public:
  constexpr DateTime() = default;
  explicit DateTime(std::int64_t ticks);
  // Throws std::out_of_range when there is no such date or time.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  static DateTime MinValue() { return {}; }
  static DateTime MaxValue() { return DateTime(INT64_MAX); }
  static DateTime UnixEpoch() { return {1970, 1, 1}; }
  static DateTime FromUnixSeconds(double seconds) { return UnixEpoch().AddSeconds(seconds); }
  // Both follow the engine's clock.
  static DateTime UtcNow();
  static DateTime Now() { return UtcNow().ToLocalTime(); }
  static int DaysInMonth(int year, int month);

  // Year first or "M/d/yyyy", with "-", "/" or "." between; then an optional "H:m[:s[.fraction]]" after a blank or "T".
  // A time that ends in "Z" or an offset is given in the device's zone.
  static std::optional<DateTime> Parse(std::string_view text);
  // The text must be exactly what ToString(format) writes.
  static std::optional<DateTime> ParseExact(std::string_view text, std::string_view format);

  constexpr std::int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return TimeOfDay().Hours(); }
  int Minute() const { return TimeOfDay().Minutes(); }
  int Second() const { return TimeOfDay().Seconds(); }
  int Millisecond() const { return TimeOfDay().Milliseconds(); }
  // Sunday is 0.
  int DayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }
  // From 1.
  int DayOfYear() const { return (*this - DateTime(Year(), 1, 1)).Days() + 1; }
  DateTime Date() const { return *this - TimeOfDay(); }
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % kTicksPerDay); }
  std::int64_t ToUnixSeconds() const { return (*this - UnixEpoch()).Ticks() / kTicksPerSecond; }
  // From UTC to the device's zone, and back.
  DateTime ToLocalTime() const;
  DateTime ToUniversalTime() const;

  DateTime AddMilliseconds(double milliseconds) const { return *this + TimeSpan::FromMilliseconds(milliseconds); }
  DateTime AddSeconds(double seconds) const { return *this + TimeSpan::FromSeconds(seconds); }
  DateTime AddMinutes(double minutes) const { return *this + TimeSpan::FromMinutes(minutes); }
  DateTime AddHours(double hours) const { return *this + TimeSpan::FromHours(hours); }
  DateTime AddDays(double days) const { return *this + TimeSpan::FromDays(days); }
  // A day that the new month lacks becomes its last.
  DateTime AddMonths(int months) const;

  // Runs of y, M, d, H, h, m, s and f; "tt" is AM or PM and "zzz" the device's offset. By default "MM/dd/yyyy
  // HH:mm:ss".
  std::string ToString(std::string_view format = {}) const;

  auto operator<=>(const DateTime&) const = default;
  DateTime operator+(TimeSpan span) const { return DateTime((TimeSpan(ticks_) + span).Ticks()); }
  DateTime operator-(TimeSpan span) const { return *this + -span; }
  TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
  DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
  DateTime& operator-=(TimeSpan span) { return *this = *this - span; }

 private:
  std::int64_t ticks_ = 0;
};

}  // namespace kest
