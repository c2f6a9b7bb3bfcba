#pragma once

#include "engine/base/enum.h"

namespace kest {

// How progress follows time. `Step` holds the start until the very end.
enum class Ease {
  Linear,
  Step,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  OutBounce,
  OutElastic,
};
KEST_ENUM(Ease, Linear, Step, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
          InBack, OutBack, OutBounce, OutElastic);

// Exactly 0 up to t = 0 and exactly 1 from t = 1; some eases overshoot in between.
float Eased(Ease ease, float t);

}  // namespace kest
