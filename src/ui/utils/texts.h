#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/scene/object.h"
#include "engine/text/date_time.h"
#include "engine/text/strings.h"
#include "protocol/core/enums.h"
#include "tables/fwd.h"

namespace kest {

class Text;

// Times, numbers and names as the player reads them. An end time is in the server's time zone.
namespace KeUIUtils {

// The two largest units, as in "03h 20m". Red in the last minute, and empty when nothing is left.
std::string ConvertRemainDateTime(TimeSpan remaining);
std::string ConvertRemainDateTime(DateTime endTime);
// The largest unit, as in "3d ago" and "3d left".
std::string ConvertElapsedDateTime(TimeSpan elapsed);
std::string ConvertExpireDateTime(TimeSpan remaining);

// "hh:mm:ss", where the hours go past 24. A time that is over reads as zero.
std::string ConvertColonRemainDateTime(TimeSpan remaining);
std::string ConvertColonRemainDateTime(DateTime endTime);
std::string ConvertTime(std::int64_t seconds);
std::string ConvertTimeHour(std::int64_t seconds);
std::string ConvertTimeMin(std::int64_t seconds);
std::string ConvertTimeSec(std::int64_t seconds);
// "mm:ss", without the whole hours.
std::string ConvertTime_Minite(std::int64_t seconds);

// The day's name; Sunday is 0, as in DateTime, and a day out of the week reads as Monday.
std::string ConvertDayForWeekToString(int dayOfWeek);

// A stat in the Format of its Status row: 1 is a number, and 2, 3 and 4 are percentages with one, no and two decimals.
std::string ConvertFormatString(int formatType, float value);
double ConvertFormat(int formatType, float value);
// The stat's name with its value.
std::string CompareValue(Ref<KeTableStatusData> status, float value);

// Another player's text (a name, message, notice or introduction) as written: see AsWritten in engine/text/strings.h.
// A field that the schemas mark `player_text` is shown so by itself.
using ::kest::kPlayerTextLimit;
std::string PlayerText(std::string_view text);

// These leave the label as it is for a value without a name.
void TextCharGrade(CharGradeType grade, Handle<Text> label);
void TextEquipGrade(EquipGradeType grade, Handle<Text> label);
void TextGuildConcept(int guildConcept, Handle<Text> label);

// The name of a job type.
std::string GetJobString(JobType job);
std::string GetVIPName(int vipLv);

}  // namespace KeUIUtils
}  // namespace kest
