#include "missions/countdown.h"

#include "core/time/time.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"

namespace kest {

Routine CountDownTo(DateTime end, Handle<Text> label, std::function<void()> onEnd) {
  constexpr int kTextTimeLeft = 2001536;
  while (KeTime::NowOnBaseTimeZone() <= end) {
    const TimeSpan remaining = end - KeTime::NowOnBaseTimeZone();
    label->SetText(Format("{0} {1}", GetString(kTextTimeLeft), KeUIUtils::ConvertRemainDateTime(remaining)));
    co_await Delay(1);
  }
  onEnd();
}

Routine CountDownToNextDay(Handle<Text> label, int textId) {
  while (true) {
    label->SetText(GetString(textId, KeUIUtils::ConvertRemainDateTime(KeTime::UntilNextDay())));
    co_await Delay(1);
  }
}

}  // namespace kest
