#include <array>
#include <string_view>

#include "protocol/core/notice.h"
#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/notice_state.h"

// The valley's calendar: notices that scroll across every screen at their hour of the week.
namespace kest::server {
namespace {

struct CalendarNotice {
  DayType day;
  int hour;
  int minute;
  std::string_view message;
};

constexpr std::array kCalendar{
    CalendarNotice{DayType::DAY_SAT, 10, 0, "The market fair is open in the village square all day."},
    CalendarNotice{DayType::DAY_SUN, 18, 0, "The lanterns are lit for the evening festival. Come and see!"},
};
// A notice missed by more than this is old news.
constexpr std::int64_t kShownSeconds = 10 * kSecondsPerMinute;

void Tell(Call& call, std::int64_t at, std::string_view message) {
  call.Push(ChannelServerProtocol::NOTICE_NOTI_ID,
            NoticeNoti{.notice = Share(NoticeProto{.start_at = at,
                                                   .end_at = at + kShownSeconds,
                                                   .content_list = {Share(NoticeContentProto{
                                                       .lang_code = "en", .message = std::string(message)})}})});
}

}  // namespace

// Those whose hour came since the last one told are told while they are news. A tick that tells nothing changes
// nothing, so an idle account writes nothing.
KEST_ON(Tick) {
  NoticeState& state = call.State<NoticeState>();
  if (state.told_until == 0 || state.told_until > call.now) {
    state.told_until = call.now;
    return;
  }
  bool isTold = false;
  const int today = static_cast<int>(call.Weekday());
  const DayType yesterday = today == static_cast<int>(DayType::DAY_MON) ? DayType::DAY_SUN : DayType(today - 1);
  for (const auto& [start, weekday] :
       {std::pair{call.StartOfToday() - kSecondsPerDay, yesterday}, std::pair{call.StartOfToday(), call.Weekday()}}) {
    for (const CalendarNotice& notice : kCalendar) {
      if (notice.day != weekday) continue;
      const std::int64_t at = start + notice.hour * kSecondsPerHour + notice.minute * kSecondsPerMinute;
      if (at > state.told_until && at <= call.now && call.now < at + kShownSeconds) {
        Tell(call, at, notice.message);
        isTold = true;
      }
    }
  }
  if (isTold) state.told_until = call.now;
}

}  // namespace kest::server
