#pragma once

#include <string>

#include "protocol/fwd.h"

namespace kest {

std::string ServerGroupName(int group);
std::string ServerNumber(const ServerProto& server);

}  // namespace kest
