#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/async/clock.h"
#include "engine/async/set_date.h"
#include "engine/text/date_time.h"

namespace kest {
namespace {

// Puts the setting back as the run had it, for the tests after these in the process.
class SetDate : public testing::Test {
 protected:
  SetDate() {
    if (const char* before = std::getenv(Clock::kSetDateVariable)) before_ = before;
  }
  ~SetDate() override {
    before_ ? setenv(Clock::kSetDateVariable, before_->c_str(), 1) : unsetenv(Clock::kSetDateVariable);
    Clock::Reset();
  }

  static DateTime Read(const char* setting) {
    setting ? setenv(Clock::kSetDateVariable, setting, 1) : unsetenv(Clock::kSetDateVariable);
    return DateTime::FromUnixSeconds(Clock::SetDate());
  }

 private:
  std::optional<std::string> before_;
};

TEST_F(SetDate, IsAFixedTuesdayUnlessTheSettingNamesAnother) {
  const DateTime fixed = Read(nullptr);
  EXPECT_EQ(fixed, DateTime(2027, 1, 5, 9));
  EXPECT_EQ(fixed.DayOfWeek(), 2);
  EXPECT_EQ(Read(""), fixed);
  EXPECT_EQ(Read("2028-02-29"), DateTime(2028, 2, 29));
  EXPECT_EQ(Read("2027-12-31 23:59"), DateTime(2027, 12, 31, 23, 59));
  EXPECT_EQ(Read("2027-01-27T18:00:30"), DateTime(2027, 1, 27, 18, 0, 30));
  for (const char* wrong : {"tomorrow", "2027-02-29", "2027-13-01"}) {
    EXPECT_THROW(Read(wrong), std::invalid_argument) << wrong;
  }
}

// The day a test moved to, or that the frames moved on to, never outlasts the reset that ends it.
TEST_F(SetDate, EveryResetStartsOnItAgain) {
  setenv(Clock::kSetDateVariable, "2028-02-29 23:59", 1);
  Clock::HoldToTheSetDate();
  Clock::Advance(120);
  EXPECT_EQ(DateTime::UtcNow(), DateTime(2028, 3, 1, 0, 1));
  Clock::SetUtcSeconds(0);
  Clock::Reset();
  EXPECT_EQ(DateTime::UtcNow(), DateTime(2028, 2, 29, 23, 59));
}

}  // namespace
}  // namespace kest
