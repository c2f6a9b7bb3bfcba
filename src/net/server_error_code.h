#pragma once

#include "protocol/core/result.h"

namespace kest::KeServerErrorCode {

// The usual reaction to a failed result: a box, a line or nothing. It does not wait for the player.
void ErrorCode(KTResult result);
// Whether that reaction restarts the game, quits it or sends the player to the store.
bool EndsSession(KTResult result);

}  // namespace kest::KeServerErrorCode
