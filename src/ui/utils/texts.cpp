/*
 * Turns times, stats and enum values into the texts that the player reads, mostly by looking up
 * numbered strings. Durations take one of two routes: worded units, built by Days, Hours, Minutes
 * and Seconds, or the colon form, which is put together from ConvertTimeHour, ConvertTimeMin and
 * ConvertTimeSec. Overloads that take an end time subtract the server's present time and pass the
 * rest on. Stats are first scaled by ConvertFormat and then given their digits and sign by
 * ConvertFormatString.
 */
#include "ui/utils/texts.h"

#include <cmath>

#include "core/time/time.h"
#include "engine/render/text.h"
#include "engine/text/strings.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr int kTextDays = 2001103;
constexpr int kTextHours = 2001104;
constexpr int kTextMinutes = 2001105;
constexpr int kTextSeconds = 2001106;
constexpr int kTextAgo = 2001317;
constexpr int kTextLeft = 2001318;
constexpr int kTextExpired = 2003482;
constexpr int kTextWithinHalfAnHour = 2003483;
constexpr int kTextMonday = 2000283;
constexpr int kTextStatValue = 2000717;

// Negative numbers become 00, and numbers above 99 keep all their digits.
std::string TwoDigits(std::int64_t number) { return ToString(std::max<std::int64_t>(number, 0), "00"); }

std::string Days(TimeSpan span) { return ToString(span.Days()) + GetString(kTextDays); }
std::string Hours(TimeSpan span) { return TwoDigits(span.Hours()) + GetString(kTextHours); }
std::string Minutes(TimeSpan span) { return TwoDigits(span.Minutes()) + GetString(kTextMinutes); }
std::string Seconds(TimeSpan span) { return TwoDigits(span.Seconds()) + GetString(kTextSeconds); }

std::string LargestUnit(TimeSpan span) {
  if (span.Days() >= 1) return Days(span);
  if (span.TotalMinutes() >= 60) return Hours(span);
  if (span.TotalMinutes() > 1) return Minutes(span);
  // Uses the whole span's seconds, not its seconds part: exactly one minute lands here and reads
  // as 60, where the part alone would be 00.
  return TwoDigits(span.Ticks() / kTicksPerSecond) + GetString(kTextSeconds);
}

// The nearest double to the decimal number that a value prints as. Going through it keeps 0.07 from becoming 6.99%.
double AsPrinted(const FormatArg& value) { return ParseDouble(ToString(value)).value_or(0); }

// Whether it lies between 1 and `last`.
template <class Value>
bool IsAmong(Value value, Value last) {
  return static_cast<int>(value) >= 1 && value <= last;
}

}  // namespace

std::string KeUIUtils::ConvertRemainDateTime(TimeSpan remaining) {
  if (remaining <= TimeSpan()) return {};
  if (remaining.Days() >= 1) return Format("{0} {1}", Days(remaining), Hours(remaining));
  if (remaining.TotalMinutes() >= 60) return Format("{0} {1}", Hours(remaining), Minutes(remaining));
  // Exactly one minute is already red, as only more than a minute gets the plain format.
  return Format(remaining.TotalMinutes() > 1 ? "{0} {1}" : "<color=#ff0000>{0} {1}</color>", Minutes(remaining),
                Seconds(remaining));
}

std::string KeUIUtils::ConvertRemainDateTime(DateTime endTime) {
  return ConvertRemainDateTime(endTime - KeTime::NowOnServerTimeZone());
}

std::string KeUIUtils::ConvertElapsedDateTime(TimeSpan elapsed) {
  // Exactly 30 minutes still gets the fixed phrase; from there on LargestUnit names minutes, hours
  // or days.
  return elapsed.TotalMinutes() > 30 ? GetString(kTextAgo, LargestUnit(elapsed)) : GetString(kTextWithinHalfAnHour);
}

std::string KeUIUtils::ConvertExpireDateTime(TimeSpan remaining) {
  return remaining > TimeSpan() ? GetString(kTextLeft, LargestUnit(remaining)) : GetString(kTextExpired);
}

std::string KeUIUtils::ConvertColonRemainDateTime(TimeSpan remaining) {
  // The division drops fractions of a second, so the clock may read zero just before the end.
  return ConvertTime(remaining.Ticks() / kTicksPerSecond);
}

std::string KeUIUtils::ConvertColonRemainDateTime(DateTime endTime) {
  return ConvertColonRemainDateTime(endTime - KeTime::NowOnServerTimeZone());
}

// For example, 90061 seconds read as 25:01:01. For a negative number each part is clamped by
// TwoDigits, which gives 00:00:00.
std::string KeUIUtils::ConvertTime(std::int64_t seconds) {
  return ConvertTimeHour(seconds) + ':' + ConvertTime_Minite(seconds);
}

std::string KeUIUtils::ConvertTimeHour(std::int64_t seconds) { return TwoDigits(seconds / 3600); }
std::string KeUIUtils::ConvertTimeMin(std::int64_t seconds) { return TwoDigits(seconds % 3600 / 60); }
std::string KeUIUtils::ConvertTimeSec(std::int64_t seconds) { return TwoDigits(seconds % 60); }

std::string KeUIUtils::ConvertTime_Minite(std::int64_t seconds) {
  return ConvertTimeMin(seconds) + ':' + ConvertTimeSec(seconds);
}

std::string KeUIUtils::ConvertDayForWeekToString(int dayOfWeek) {
  // The seven names have consecutive ids from Monday on, so the day is shifted by 6: Sunday, 0,
  // becomes 6 and gets the last id, while Monday, 1, becomes 0.
  return GetString(kTextMonday + (dayOfWeek >= 0 && dayOfWeek < 7 ? (dayOfWeek + 6) % 7 : 0));
}

double KeUIUtils::ConvertFormat(int formatType, float value) {
  const double decimal = AsPrinted(value);
  switch (formatType) {
    case 2: return std::floor(AsPrinted(decimal * 1'000)) / 10;
    case 3: return std::nearbyint(AsPrinted(decimal * 100));
    case 4: return std::floor(AsPrinted(decimal * 10'000)) / 100;
    default: return decimal;
  }
}

std::string KeUIUtils::ConvertFormatString(int formatType, float value) {
  const double number = ConvertFormat(formatType, value);
  switch (formatType) {
    // Below 1 a decimal is kept, so that 0.5 does not turn into a whole number.
    case 1: return ToString(number, number < 1 ? "0.#" : "N0");
    case 2: return ToString(number, "0.#") + '%';
    // Type 4 keeps its zeros, as in 12.30%, while type 2 drops them, as in 12%. Type 3 takes the
    // default, having been rounded already.
    case 4: return ToString(number, "0.00") + '%';
    default: return ToString(number, "0.############") + '%';
  }
}

std::string KeUIUtils::CompareValue(Ref<KeTableStatusData> status, float value) {
  return GetString(kTextStatValue, GetString(status->Name), value);
}

std::string KeUIUtils::PlayerText(std::string_view text) { return AsWritten(text); }

void KeUIUtils::TextCharGrade(CharGradeType grade, Handle<Text> label) {
  // Indexed by grade less 1, because these ids do not run in step with the grades. The list must
  // reach as far as CGT_UR.
  constexpr int kNames[] = {2001270, 2001245, 2001244, 2001243, 2001242};
  if (IsAmong(grade, CharGradeType::CGT_UR)) label->SetText(GetString(kNames[static_cast<int>(grade) - 1]));
}

void KeUIUtils::TextEquipGrade(EquipGradeType grade, Handle<Text> label) {
  // The ids run backwards: grade 1 is 2001667 and grade 2 is 2001666.
  if (IsAmong(grade, EquipGradeType::GRADE_10)) label->SetText(GetString(2001668 - static_cast<int>(grade)));
}

void KeUIUtils::TextGuildConcept(int guildConcept, Handle<Text> label) {
  if (IsAmong(guildConcept, 4)) label->SetText(GetString(2000616 + guildConcept - 1));
}

std::string KeUIUtils::GetJobString(JobType job) {
  // Job types count up from 2002151, and a value outside the range gets the text 2003691 instead.
  return GetString(IsAmong(job, JobType::JT_GUARD) ? 2002151 + static_cast<int>(job) - 1 : 2003691);
}

// Level 0 has the first id, so level 3 reads 2002252.
std::string KeUIUtils::GetVIPName(int vipLv) { return GetString(2002249 + vipLv); }

}  // namespace kest
