#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/records/codec.h"
#include "engine/records/find_by.h"
#include "protocol/core/change.h"
#include "protocol/core/push_frames.h"
#include "protocol/core/result.h"
#include "server/account.h"
#include "server/rules/season_content.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/table_set.h"

namespace kest::server {

inline constexpr std::int64_t kSecondsPerMinute = 60;
inline constexpr std::int64_t kSecondsPerHour = 60 * kSecondsPerMinute;
inline constexpr std::int64_t kSecondsPerDay = 24 * kSecondsPerHour;

class Refusal : public std::runtime_error {
 public:
  explicit Refusal(KTResult code) : std::runtime_error("refused with " + EnumName(code)), result(code) {}

  KTResult result;
};

// These end the request with that result, and nothing that it did is kept.
[[noreturn]] inline void Refuse(KTResult result) { throw Refusal(result); }
inline void Require(bool holds, KTResult otherwise) {
  if (!holds) Refuse(otherwise);
}
// For a row or record that must be there: `Need(call.tables.Hunt()[req.hunt_id])`.
template <class T>
Ref<T> Need(Ref<T> found, KTResult otherwise = KTResult::BadMetaId) {
  Require(found != nullptr, otherwise);
  return found;
}

// An account at rest: the JSON of each of its records, by the record's name. Each is decoded once, when first used, and
// kept so; a Call works on the decoded records themselves.
class SavedAccount {
 public:
  using Texts = std::map<std::string, std::string, std::less<>>;

  SavedAccount() = default;
  explicit SavedAccount(Texts texts) : texts_(std::move(texts)) {}

  const Texts& Json() const { return texts_; }
  // Null when the account has no such record. Throws json::ParseError when the saved one is damaged.
  records::AnyRecord Kept(const records::RecordInfo& info) const;
  // The encoding of the record as it was kept, which tells what a call changed; null when the account has none. It is
  // made when first asked for, so a call asks before it changes the record.
  const records::Encoding* KeptEncoding(const records::RecordInfo& info) const;
  void Keep(std::string_view name, records::AnyRecord record, records::Encoding encoding);
  // Drops the decoded record, which a call may have changed, so that its next use reads it again from its JSON.
  void Forget(std::string_view name) const;

  bool operator==(const SavedAccount& other) const { return texts_ == other.texts_; }

 private:
  struct Decoded {
    records::AnyRecord record;
    std::optional<records::Encoding> encoding;
  };
  Decoded& DecodedOf(const records::RecordInfo& info) const;

  Texts texts_;
  // Only ever used under the game's lock.
  mutable std::map<std::string, Decoded, std::less<>> decoded_;
};

// A record that a call changed, with its new encoding.
struct RecordChange {
  records::AnyRecord record;
  records::Encoding encoding;
};

using ItemChanges = List<Ref<ItemChangeBaseProto>>;

// One request's work on one account. It works on the account's records themselves rather than on copies, since most
// requests change little of a large account; unless the call is kept, the records it opened are read again from their
// saved JSON once it ends, so a request that fails leaves nothing behind.
class Call {
 public:
  enum class Work { InPlace, OnCopies };

 private:
  // The records in use. It comes first, since the references below point into it.
  std::map<std::string_view, records::AnyRecord> opened_;
  const SavedAccount& saved_;
  const Work work_;
  bool isKept_ = false;

 public:
  Call(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved,
       Work work = Work::InPlace);
  Call(const Call&) = delete;
  ~Call();

  const KeTableSet& tables;
  // What the server runs by itself: the season's event gachas and events.
  const SeasonContent& season;
  const KeTableGameConstData& constants;
  Account& account;
  UserProto& user;
  // Unix seconds, as all times are.
  const std::int64_t now;

  // A feature's own saved state: any record, usually from a schema beside its handlers. It starts with its defaults.
  template <records::Record T>
  T& State() {
    return *static_cast<T*>(Open(T::kInfo));
  }

  // What has been charged and granted since the last time. Each change must be taken, or the client falls out of step.
  ItemChanges TakeChanges() { return std::exchange(changes_, {}); }
  void AddChange(ItemChangeBaseProto change) { changes_.push_back(Share(std::move(change))); }
  bool HasChanges() const { return !changes_.empty(); }

  // Goes out on the account's push channel once the request has succeeded.
  template <records::Record T>
  void Push(ChannelServerProtocol id, const T& noti) {
    pushes_.push_back({id, records::Encode(noti)});
  }
  const std::vector<KTFrame>& Pushes() const { return pushes_; }

  // Runs every KEST_ON of that event.
  template <class Event>
  void Raise(const Event& event) {
    Raise(typeid(Event), &event);
  }

  // Days and weekdays are those of the base time zone.
  std::int64_t StartOfToday() const;
  bool IsToday(std::int64_t time) const { return time >= StartOfToday() && time < StartOfToday() + kSecondsPerDay; }
  DayType Weekday() const;

  // Never the same twice for an account: the key of a new mail or piece of equipment.
  std::string NewIdx() { return std::to_string(++account.last_serial); }

  // The whole account, as it would be saved.
  SavedAccount Save() const;
  // The records in use whose encodings differ from the saved ones'.
  std::vector<RecordChange> Changes() const;
  // What the call did is saved, or it changed nothing: its records stand as they are.
  void Keep() { isKept_ = true; }

 private:
  void* Open(const records::RecordInfo& info);
  void Raise(std::type_index type, const void* event);

  ItemChanges changes_;
  std::vector<KTFrame> pushes_;
};

}  // namespace kest::server
