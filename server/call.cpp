#include "server/call.h"

#include <algorithm>
#include <array>

#include "engine/async/clock.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "server/registry.h"

namespace kest::server {
namespace {

// The tests run under the sanitizers: there a call compares the pieces it did not ask for as well, so that a change
// made to them behind Call::Equips fails its test instead of being lost.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEST_CHECKS_UNREAD_FIELDS 1
#endif
#endif
#ifdef KEST_CHECKS_UNREAD_FIELDS
constexpr bool kChecksUnreadFields = true;
#else
constexpr bool kChecksUnreadFields = false;
#endif

std::span<const std::size_t> EquipsField() {
  static const std::array<std::size_t, 1> field{
      static_cast<std::size_t>(Account::kInfo.Find("equips") - Account::kInfo.fields.data())};
  return field;
}

}  // namespace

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
  for (const auto& [name, record] : opened_) {
    const records::AnyRecord kept = saved_.Kept(record.Info());
    if (!kept || kept.Data() != record.Data()) continue;
    saved_.Undo(record.Info(),
                saved_.Unsaved(record, kChecksUnreadFields ? std::span<const std::size_t>() : Unread(record)));
  }
  if (isEquipsAsked_) return;
  for (const int at : equipsAsked_) {
    if (!records::Equal(account.equips[at], saved_.SavedEquips()[at])) saved_.UndoEquip(at);
  }
}

List<Ref<EquipProto>>& Call::Equips() {
  isEquipsAsked_ = true;
  return account.equips;
}

Ref<EquipProto> Call::Equip(std::string_view idx) {
  const int at = saved_.EquipAt(account.equips, idx);
  if (at < 0) return nullptr;
  if (std::ranges::find(equipsAsked_, at) == equipsAsked_.end()) equipsAsked_.push_back(at);
  return account.equips[at];
}

PlacedEquips Call::ChangedEquips() const {
  PlacedEquips changed;
  if (isEquipsAsked_) return changed;
  for (const int at : equipsAsked_) {
    if (!records::Equal(account.equips[at], saved_.SavedEquips()[at])) changed.emplace_back(at, account.equips[at]);
  }
  return changed;
}

std::span<const std::size_t> Call::Unread(const records::AnyRecord& record) const {
  if (isEquipsAsked_ || &record.Info() != &Account::kInfo) return {};
  return EquipsField();
}

std::vector<std::size_t> Call::Unsaved(const records::AnyRecord& record) const {
  const std::span<const std::size_t> unread = Unread(record);
  if (!kChecksUnreadFields || unread.empty()) return saved_.Unsaved(record, unread);
  std::vector<std::size_t> fields = saved_.Unsaved(record);
  for (const std::size_t field : unread) {
    const auto found = std::ranges::find(fields, field);
    if (found == fields.end()) continue;
    if (!HasOnlyAskedEquipsChanged()) {
      throw std::logic_error(
          Format("the account's {0} changed without being asked for", record.Info().fields[field].Key()));
    }
    fields.erase(found);
  }
  return fields;
}

bool Call::HasOnlyAskedEquipsChanged() const {
  const List<Ref<EquipProto>>& saved = saved_.SavedEquips();
  if (saved.Count() != account.equips.Count()) return false;
  for (int at = 0; at < saved.Count(); ++at) {
    if (records::Equal(account.equips[at], saved[at])) continue;
    if (std::ranges::find(equipsAsked_, at) == equipsAsked_.end()) return false;
  }
  return true;
}

SavedAccount::Decoded& SavedAccount::DecodedOf(const records::RecordInfo& info) const {
  if (const auto decoded = decoded_.find(info.name); decoded != decoded_.end()) return decoded->second;
  const auto json = texts_.find(info.name);
  if (json == texts_.end()) return decoded_[std::string(info.name)];
  records::AnyRecord live = records::Decode(json->second, info);
  records::AnyRecord saved = records::Clone(live);
  return decoded_.emplace(info.name, Decoded{std::move(live), std::move(saved)}).first->second;
}

const SavedAccount::Texts& SavedAccount::Json() const {
  for (const std::string& name : stale_) texts_[name] = records::Encode(decoded_.at(name).saved);
  stale_.clear();
  return texts_;
}

records::AnyRecord SavedAccount::Kept(const records::RecordInfo& info) const { return DecodedOf(info).live; }

std::vector<std::size_t> SavedAccount::Unsaved(const records::AnyRecord& record,
                                               std::span<const std::size_t> unread) const {
  return records::DifferingFields(record, DecodedOf(record.Info()).saved, unread);
}

void SavedAccount::Keep(const records::AnyRecord& record, std::span<const std::size_t> fields) {
  const std::string_view name = record.Info().name;
  stale_.emplace(name);
  Decoded& decoded = DecodedOf(record.Info());
  if (!decoded.live) {
    texts_.emplace(name, "");
    decoded = {records::Clone(record), records::Clone(record)};
    return;
  }
  records::CopyFields(record, decoded.saved, fields);
  // The live record takes fresh copies as well, so that nothing in it is shared with what the call made, as a record
  // read again from its JSON would not be.
  records::CopyFields(decoded.saved, decoded.live, fields);
}

void SavedAccount::Undo(const records::RecordInfo& info, std::span<const std::size_t> fields) const {
  const Decoded& decoded = DecodedOf(info);
  records::CopyFields(decoded.saved, decoded.live, fields);
}

int SavedAccount::EquipAt(const List<Ref<EquipProto>>& equips, std::string_view idx) const {
  const auto placeOf = [&] {
    const auto found = equipAt_.find(idx);
    return found == equipAt_.end() ? -1 : found->second;
  };
  if (const int at = placeOf(); equips.HasIndex(at) && equips[at] && equips[at]->equip_idx == idx) return at;
  // The list changed since the places were taken, or the piece is new.
  equipAt_.clear();
  for (int at = 0; at < equips.Count(); ++at) {
    if (equips[at]) equipAt_.emplace(equips[at]->equip_idx, at);
  }
  return placeOf();
}

const List<Ref<EquipProto>>& SavedAccount::SavedEquips() const {
  return DecodedOf(Account::kInfo).saved.As<Account>()->equips;
}

void SavedAccount::KeepEquip(int at, const Ref<EquipProto>& piece) {
  stale_.emplace(Account::kInfo.name);
  const Decoded& decoded = DecodedOf(Account::kInfo);
  Ref<EquipProto>& saved = decoded.saved.As<Account>()->equips[at];
  saved = records::Clone(piece);
  decoded.live.As<Account>()->equips[at] = records::Clone(saved);
}

void SavedAccount::UndoEquip(int at) const {
  const Decoded& decoded = DecodedOf(Account::kInfo);
  decoded.live.As<Account>()->equips[at] = records::Clone(decoded.saved.As<Account>()->equips[at]);
}

SavedAccount Call::Save() const {
  SavedAccount::Texts texts = saved_.Json();
  for (const auto& [name, record] : opened_) texts[std::string(name)] = records::Encode(record);
  return SavedAccount(std::move(texts));
}

std::vector<RecordChange> Call::Changes() const {
  std::vector<RecordChange> changes;
  for (const auto& [name, record] : opened_) {
    if (saved_.Kept(record.Info())) {
      std::vector<std::size_t> fields = Unsaved(record);
      PlacedEquips equips;
      if (&record.Info() == &Account::kInfo) equips = ChangedEquips();
      if (!fields.empty() || !equips.empty()) changes.push_back({record, std::move(fields), std::move(equips)});
    } else if (!records::Equal(record, records::AnyRecord::New(record.Info()))) {
      // A record still at its defaults need not be saved.
      changes.push_back({record, {}});
    }
  }
  return changes;
}

void* Call::Open(const records::RecordInfo& info) {
  records::AnyRecord& record = opened_[info.name];
  if (record) return record.Data();
  const records::AnyRecord kept = saved_.Kept(info);
  if (!kept) {
    record = records::AnyRecord::New(info);
  } else {
    record = work_ == Work::OnCopies ? records::Clone(kept) : kept;
  }
  return record.Data();
}

void Call::Raise(std::type_index type, const void* event) { Registry::Instance().Raise(*this, type, event); }

}  // namespace kest::server
