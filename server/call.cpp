#include "server/call.h"

#include "engine/async/clock.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/text/date_time.h"
#include "server/registry.h"

namespace kest::server {

Call::Call(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved)
    : saved_(saved),
      tables(tableSet),
      season(seasonContent),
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

records::AnyRecord SavedAccount::Kept(const records::RecordInfo& info) const {
  if (const auto decoded = decoded_.find(info.name); decoded != decoded_.end()) return decoded->second;
  const auto json = texts_.find(info.name);
  if (json == texts_.end()) return {};
  return decoded_.emplace(info.name, records::Decode(json->second, info)).first->second;
}

void SavedAccount::Keep(std::string_view name, records::AnyRecord record, std::string json) {
  decoded_.insert_or_assign(std::string(name), std::move(record));
  texts_.insert_or_assign(std::string(name), std::move(json));
}

SavedAccount Call::Save() const {
  SavedAccount::Texts texts = saved_.Json();
  for (const auto& [name, record] : opened_) texts[std::string(name)] = records::Encode(record);
  return SavedAccount(std::move(texts));
}

std::vector<records::AnyRecord> Call::Changes() const {
  std::vector<records::AnyRecord> changes;
  for (const auto& [name, record] : opened_) {
    // A record still at its defaults need not be saved.
    const records::AnyRecord kept = saved_.Kept(record.Info());
    if (!records::Equal(record, kept ? kept : records::AnyRecord::New(record.Info()))) changes.push_back(record);
  }
  return changes;
}

void* Call::Open(const records::RecordInfo& info) {
  records::AnyRecord& record = opened_[info.name];
  if (!record) {
    const records::AnyRecord kept = saved_.Kept(info);
    record = kept ? records::Clone(kept) : records::AnyRecord::New(info);
  }
  return record.Data();
}

void Call::Raise(std::type_index type, const void* event) { Registry::Instance().Raise(*this, type, event); }

}  // namespace kest::server
