/*
 * Walks a new account through the calendar to check daily stamps, the weekly memorial gift and a
 * time mission. Claims are sent twice on a day to show that the second is refused, and PassSeconds
 * with a whole day opens the next one. The server's clock decides what is due, so the order of
 * claims and steps in time is what these tests are made of.
 */
#include "protocol/shop_event/attendance.h"

#include "engine/async/clock.h"
#include "engine/text/date_time.h"
#include "protocol/core/user.h"
#include "protocol/shop_event/mission.h"
#include "server/events.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

using server::Call;
using server::kSecondsPerDay;
using ServerAttendance = ServerTest;

TEST_F(ServerAttendance, StampsOnceADayAndPaysTheFirstPrizeOnce) {
  LogInNew();
  // The clock moves together with the day counter, after the body, so day 1 is the day of the
  // login.
  for (int day = 1; day <= 14; ++day, PassSeconds(kSecondsPerDay)) {
    const auto info = Ok(AttendanceBasicRewardReq{})->attendance_basic_info;
    // Both counts run from 1 and wrap: day 5 gives 5 and 5, day 6 gives 1 and 6, day 8 gives 3 and
    // 1.
    EXPECT_EQ(info->five_attend_cnt, (day - 1) % 5 + 1);
    EXPECT_EQ(info->seven_attend_cnt, (day - 1) % 7 + 1);
    EXPECT_EQ(Send(AttendanceBasicRewardReq{}).result, KTResult::BadTime);
    EXPECT_EQ(Send(AttendanceSpecialRewardReq{}).result, day <= 7 ? KTResult::KTR_SUCCESS : KTResult::BadTime);
    EXPECT_EQ(Send(AttendanceSpecialRewardReq{}).result, KTResult::BadTime);
    // The pieces arrive with the seventh special reward and stay at 30 through day 14, so the
    // second round of seven does not pay them again.
    Game().Edit([&](Call& call) { EXPECT_EQ(CountOf(call, RwdType::CharPiece, 1006), day < 7 ? 0 : 30); });
  }
}

// The card is the month's: the stamps of the month before are not on it. The bonus track is not, so that one begun on
// the 28th reaches its end.
TEST_F(ServerAttendance, TheFirstStampOfAMonthStartsTheCardOverButNotTheBonusTrack) {
  LogInNew();
  // Stamps today and then steps to tomorrow, so calls in a row are days in a row.
  const auto stamp = [&] {
    const auto info = Ok(AttendanceBasicRewardReq{})->attendance_basic_info;
    PassSeconds(kSecondsPerDay);
    return std::pair{info->five_attend_cnt, info->seven_attend_cnt};
  };
  // February 2027 has 28 days: four stamps from the 25th fill it and the fifth falls on 1 March.
  Clock::SetUtcSeconds(DateTime(2027, 2, 25, 12).ToUnixSeconds());
  EXPECT_EQ(stamp(), std::pair(1, 1));
  EXPECT_EQ(stamp(), std::pair(2, 2));
  EXPECT_EQ(stamp(), std::pair(3, 3));
  EXPECT_EQ(stamp(), std::pair(4, 4));
  EXPECT_EQ(stamp(), std::pair(1, 5)) << "on the first of March";
  EXPECT_EQ(stamp(), std::pair(2, 6));
  EXPECT_EQ(stamp(), std::pair(3, 7));
  EXPECT_EQ(stamp(), std::pair(4, 1));
}

TEST_F(ServerAttendance, TheMemorialDayIsChosenOnceAndPaysOnceAWeek) {
  LogInNew();
  Ok(MemorialDayUpdateReq{.memorial_day_type = DayType::DAY_WED});
  EXPECT_EQ(Send(MemorialDayUpdateReq{.memorial_day_type = DayType::DAY_THU}).result, KTResult::BadTime);

  int gifts = 0;
  for (int day = 0; day < 14; ++day, PassSeconds(kSecondsPerDay)) {
    // Fourteen days in a row hold each weekday twice, so the total does not depend on the day the
    // test begins.
    gifts += Send(AttendanceMemorialRewardReq{}).result == KTResult::KTR_SUCCESS;
    EXPECT_EQ(Send(AttendanceMemorialRewardReq{}).result, KTResult::BadTime);
  }
  EXPECT_EQ(gifts, 2);
}

TEST_F(ServerAttendance, ATimeMissionCountsUpToItsDailyLimitPaysOnceAndStartsOver) {
  LogInNew();
  const auto progressAfterWins = [&](int wins) {
    Ok(TimeMissionReq{});
    // Raises the progress event directly, so no battle has to be fought.
    Game().Edit([&](Call& call) { call.Raise(server::Progress{AchieveMissionType::AMT_BOSS_WIN_COUNT, wins}); });
    return Ok(TimeMissionReq{})->time_mission_list[0]->total_cnt;
  };
  const TimeMissionRewardReq claim{.meta_id = 1};

  EXPECT_EQ(progressAfterWins(2), 2);
  // Two and four wins make six, but a day counts three. The next day's four bring the total from 3
  // to 5, where it stops and can be claimed.
  EXPECT_EQ(progressAfterWins(4), 3);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  PassSeconds(kSecondsPerDay);
  EXPECT_EQ(progressAfterWins(4), 5);
  EXPECT_TRUE(Ok(claim)->time_mission->is_reward);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  // Seven days after the start the mission has begun again, and one win counts as 1, not 6.
  PassSeconds(6 * kSecondsPerDay);
  EXPECT_EQ(progressAfterWins(1), 1);
}

}  // namespace
}  // namespace kest::test
