#include "server/call.h"

#include "engine/async/clock.h"
#include "engine/records/field_table.h"
#include "engine/text/date_time.h"
#include "server/registry.h"

namespace kest::server {

Call::Call(const KeTableSet& tableSet, const SavedAccount& saved)
    : saved_(saved),
      tables(tableSet),
      constants(*tableSet.GameConstant()),
      account(State<Account>()),
      user(*account.user_info),
      now(static_cast<std::int64_t>(Clock::UtcSeconds())) {}

std::int64_t Call::StartOfToday() const {
  return now - (now + constants.BaseTimeZone * kSecondsPerHour) % kSecondsPerDay;
}

DayType Call::Weekday() const {
  const int sinceSunday = DateTime::FromUnixSeconds(now).AddHours(constants.BaseTimeZone).DayOfWeek();
  return sinceSunday == 0 ? DayType::DAY_SUN : static_cast<DayType>(sinceSunday);
}

SavedAccount Call::Save() const {
  SavedAccount saved = saved_;
  for (const auto& [name, record] : opened_) saved[std::string(name)] = records::Encode(record);
  return saved;
}

void* Call::Open(const records::RecordInfo& info) {
  records::AnyRecord& record = opened_[info.name];
  if (!record) {
    const auto json = saved_.find(info.name);
    record = json == saved_.end() ? records::AnyRecord::New(info) : records::Decode(json->second, info);
  }
  return record.Data();
}

void Call::Raise(std::type_index type, const void* event) { Registry::Instance().Raise(*this, type, event); }

}  // namespace kest::server
