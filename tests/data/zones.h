#pragma once

#include <gmock/gmock.h>

#include "engine/async/clock.h"
#include "support/sample_login.h"
#include "support/sample_tables.h"
#include "tables/catalogue/constant_rows.h"

namespace kest::test {

inline constexpr std::int64_t kMinute = 60;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;

// The two zones far apart: at login it is Wednesday, 21:00 on the base zone and 07:00 on the server's.
class ZonesTest : public testing::Test {
 protected:
  static constexpr std::int64_t kBaseMidnight = kLoginTime + 3 * kHour;
  static constexpr std::int64_t kServerMidnight = kLoginTime + 17 * kHour;

  explicit ZonesTest(const std::map<std::string, std::string>& replaced = {}) : tables(LoadSampleTables(replaced)) {
    tables.GameConstant()->BaseTimeZone = 9;
    login->server_time_zone = -5;
  }

  static void At(std::int64_t unixSeconds) { Clock::SetUtcSeconds(static_cast<double>(unixSeconds)); }

  KeTableManager& tables;
  KeDataManager& data = KeDataManager::Instance();
  Ref<UserLoginRes> login = SampleLogin();
};

}  // namespace kest::test
