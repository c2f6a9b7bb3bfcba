#pragma once

#include <functional>

#include "engine/async/routine.h"
#include "engine/scene/object.h"
#include "engine/text/date_time.h"
#include "protocol/core/enums.h"

namespace kest {

class Text;

// Shows the time left until `end`, of the base time zone, every second, and calls `onEnd` once that has passed.
Routine CountDownTo(DateTime end, Handle<Text> label, std::function<void()> onEnd);

// The same for the day's tickets of a kind, whose refill is news only while they are short of the day's allowance: a
// full counter shows nothing.
Routine CountDownToRefill(Handle<Text> label, int textId, TokenType type);

}  // namespace kest
