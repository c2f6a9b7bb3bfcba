#pragma once

#include "ui/window/window.h"

namespace kest {

// The frame of a window about the player's buffs; nothing opens one yet.
class KeUIUserBuffBase : public KeUIWindow {
  KEST_COMPONENT;
};

// A buff's place in a scene; it does nothing by itself.
class KeUIUserbuff : public Component {
  KEST_COMPONENT;
};

}  // namespace kest
