#pragma once

#include <functional>
#include <string>

#include "engine/async/observable.h"
#include "protocol/core/result.h"

namespace kest::KeServerErrorCode {

// What the player is told of a failed result. The screens' layer listens, and shows a line message or an OK box.
struct Notice {
  bool isBox = false;
  std::string title;
  std::string text;
  // After the box's OK.
  std::function<void()> then;
};
const Subject<Notice>& Notices();

// The usual reaction to a failed result: a box, a line or nothing, as a notice. It does not wait for the player.
void ErrorCode(KTResult result);
// Whether that reaction restarts the game, quits it or sends the player to the store.
bool EndsSession(KTResult result);

}  // namespace kest::KeServerErrorCode
