#pragma once

#include <string>

#include "engine/base/nullable_string.h"
#include "protocol/fwd.h"

namespace kest {

std::string ServerGroupName(int group);
std::string ServerNumber(const ServerProto& server);
// Whose game it is, by the father's and the daughter's names; empty for none.
std::string GameOwners(const PlayerString& fatherName, const PlayerString& daughterName);
std::string GameOwners(const ServerProto& server);

}  // namespace kest
