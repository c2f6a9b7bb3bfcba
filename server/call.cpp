#include "server/call.h"

#include "engine/async/clock.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/text/date_time.h"
#include "server/registry.h"

namespace kest::server {

Call::Call(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved, Work work)
    : saved_(saved),
      work_(work),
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

Call::~Call() {
  if (work_ == Work::OnCopies || isKept_) return;
  for (const auto& [name, record] : opened_) saved_.Forget(name);
}

SavedAccount::Decoded& SavedAccount::DecodedOf(const records::RecordInfo& info) const {
  if (const auto decoded = decoded_.find(info.name); decoded != decoded_.end()) return decoded->second;
  const auto json = texts_.find(info.name);
  records::AnyRecord record = json == texts_.end() ? records::AnyRecord() : records::Decode(json->second, info);
  return decoded_.emplace(info.name, Decoded{std::move(record), std::nullopt}).first->second;
}

records::AnyRecord SavedAccount::Kept(const records::RecordInfo& info) const { return DecodedOf(info).record; }

const records::Encoding* SavedAccount::KeptEncoding(const records::RecordInfo& info) const {
  Decoded& decoded = DecodedOf(info);
  if (!decoded.record) return nullptr;
  if (!decoded.encoding) decoded.encoding = records::EncodeFields(decoded.record);
  return &*decoded.encoding;
}

void SavedAccount::Keep(std::string_view name, records::AnyRecord record, records::Encoding encoding) {
  texts_.insert_or_assign(std::string(name), encoding.text);
  decoded_.insert_or_assign(std::string(name), Decoded{std::move(record), std::move(encoding)});
}

void SavedAccount::Forget(std::string_view name) const {
  if (const auto decoded = decoded_.find(name); decoded != decoded_.end()) decoded_.erase(decoded);
}

SavedAccount Call::Save() const {
  SavedAccount::Texts texts = saved_.Json();
  for (const auto& [name, record] : opened_) texts[std::string(name)] = records::Encode(record);
  return SavedAccount(std::move(texts));
}

std::vector<RecordChange> Call::Changes() const {
  std::vector<RecordChange> changes;
  for (const auto& [name, record] : opened_) {
    records::Encoding now = records::EncodeFields(record);
    // A record still at its defaults need not be saved.
    const records::Encoding* kept = saved_.KeptEncoding(record.Info());
    if (now.text == (kept ? kept->text : records::Encode(records::AnyRecord::New(record.Info())))) continue;
    changes.push_back({record, std::move(now)});
  }
  return changes;
}

void* Call::Open(const records::RecordInfo& info) {
  records::AnyRecord& record = opened_[info.name];
  if (record) return record.Data();
  const records::AnyRecord kept = saved_.Kept(info);
  if (!kept) {
    record = records::AnyRecord::New(info);
  } else if (work_ == Work::OnCopies) {
    record = records::Clone(kept);
  } else {
    // What it was, before the call changes it.
    saved_.KeptEncoding(info);
    record = kept;
  }
  return record.Data();
}

void Call::Raise(std::type_index type, const void* event) { Registry::Instance().Raise(*this, type, event); }

}  // namespace kest::server
