// More of KeUtils is in color_utils.h and text_utils.h. The clipboard is the engine's: engine/input/input.h.
#pragma once

#include <string>
#include <string_view>

#include "core/options/option_data.h"
#include "engine/records/record.h"

namespace kest::KeUtils {

// Positive when the first attribute beats the second, negative when it is beaten, else 0.
float GetStrongAttrValue(int myAttr, int enemyAttr);
// False for an id that the character table lacks.
bool IsMainChar(int charID);
bool IsSubChar(int charID);
// The character must have one of the filter's attributes, if it names any, and likewise one of its jobs.
bool IsMatchingFilter(int charID, ECharacterFilterBy filterBy);

// The name of a column in the current language, as in "StartPushMsg_ko".
std::string AddLanguageCode(std::string_view propertyName);
// A text column by name. Null, with an error, when the row has none.
NullableString GetFieldValue(const records::AnyRecord& source, std::string_view propName);

// Both ends of it, as in "1b4e..a427".
std::string GetShortHash(std::string_view hash, std::size_t substrLen);
// Empties the folder, if there is one.
void DeleteFileAndFolder(const std::string& path);

}  // namespace kest::KeUtils
