#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/records/codec.h"
#include "engine/records/find_by.h"
#include "protocol/core/change.h"
#include "protocol/core/push_frames.h"
#include "protocol/core/result.h"
#include "server/account.h"
#include "server/server_rules/season_content.h"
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
// kept so, together with a copy as it was saved: a Call works on the decoded records themselves, and the copy tells
// which of their fields it changed.
class SavedAccount {
 public:
  using Texts = std::map<std::string, std::string, std::less<>>;

  SavedAccount() = default;
  explicit SavedAccount(Texts texts) : texts_(std::move(texts)) {}

  const Texts& Json() const;
  bool IsEmpty() const { return texts_.empty(); }
  // Null when the account has no such record. Throws json::ParseError when the saved one is damaged.
  records::AnyRecord Kept(const records::RecordInfo& info) const;
  // The fields in which the record, one that the account has, differs from it as saved, less those `unread`.
  std::vector<std::size_t> Unsaved(const records::AnyRecord& record, std::span<const std::size_t> unread = {}) const;
  // The account's own record, or one that it lacks, is saved as it is now in these fields.
  void Keep(const records::AnyRecord& record, std::span<const std::size_t> fields);
  // Puts back these fields of the account's own record as they were saved.
  void Undo(const records::RecordInfo& info, std::span<const std::size_t> fields) const;

  // Where the piece of equipment of that idx is in `equips`, the account's list or a copy of it in the same order; -1
  // when there is none. The places are kept, so that a change to one piece need not look through all of them.
  int EquipAt(const List<Ref<EquipProto>>& equips, std::string_view idx) const;
  // The account's pieces as saved.
  const List<Ref<EquipProto>>& SavedEquips() const;
  // The piece at the same place in the account's list is saved as this one is now, and the list keeps its order.
  void KeepEquip(int at, const Ref<EquipProto>& piece);
  // Puts back the piece there as it was saved.
  void UndoEquip(int at) const;

  bool operator==(const SavedAccount& other) const { return Json() == other.Json(); }

 private:
  struct Decoded {
    // What calls work on.
    records::AnyRecord live;
    // As saved; it shares nothing with the live one.
    records::AnyRecord saved;
  };
  Decoded& DecodedOf(const records::RecordInfo& info) const;

  // Only ever used under the game's lock.
  mutable Texts texts_;
  // The records whose JSON is yet to be written from their saved copy.
  mutable std::set<std::string, std::less<>> stale_;
  mutable std::map<std::string, Decoded, std::less<>> decoded_;
  mutable std::map<std::string, int, std::less<>> equipAt_;
};

// A record that a call changed, and its fields that changed. Of the account, the pieces of equipment that the call
// changed one by one come apart from its fields, with their places in the list, which kept its order.
using PlacedEquips = std::vector<std::pair<int, Ref<EquipProto>>>;
struct RecordChange {
  records::AnyRecord record;
  std::vector<std::size_t> fields;
  PlacedEquips equips;
};

using ItemChanges = List<Ref<ItemChangeBaseProto>>;

// One request's work on one account. It works on the account's records themselves rather than on copies, since most
// requests change little of a large account; unless the call is kept, the fields that it changed are put back as they
// were saved once it ends, so a request that fails leaves nothing behind.
class Call {
 public:
  // A reader works on copies, so that nothing it holds on to changes with later requests.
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

  // The pieces of equipment, which a player may keep by the thousand. The call compares them with the saved ones only
  // once they were asked for here, so a request that leaves them alone costs nothing for them. Reading them from
  // `account` or by `ReadEquips` and changing them there is a fault that the tests' builds refuse.
  List<Ref<EquipProto>>& Equips();
  const List<Ref<EquipProto>>& ReadEquips() const { return account.equips; }
  // One piece to change, by its idx; null when there is none. The call compares only the pieces asked for so, and saves
  // only those of them that changed, unless the whole list was asked for too.
  Ref<EquipProto> Equip(std::string_view idx);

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
  // The same, ahead of the call's other pushes: the client shows one banner at a time, and drops the next.
  template <records::Record T>
  void PushFirst(ChannelServerProtocol id, const T& noti) {
    pushes_.insert(pushes_.begin() + firstPushes_++, {id, records::Encode(noti)});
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
  // The records in use that differ from the saved ones.
  std::vector<RecordChange> Changes() const;
  // What the call did is saved, or it changed nothing: its records stand as they are.
  void Keep() { isKept_ = true; }

 private:
  void* Open(const records::RecordInfo& info);
  void Raise(std::type_index type, const void* event);
  // The fields of an opened record that the call cannot have changed.
  std::span<const std::size_t> Unread(const records::AnyRecord& record) const;
  std::vector<std::size_t> Unsaved(const records::AnyRecord& record) const;
  // The pieces asked for one by one that differ from the saved ones, unless the whole list was asked for.
  PlacedEquips ChangedEquips() const;
  // Whether the pieces that differ from the saved ones, in a list of the same length, were all asked for one by one.
  bool HasOnlyAskedEquipsChanged() const;

  // The places in the list of the pieces asked for one by one.
  std::vector<int> equipsAsked_;
  bool isEquipsAsked_ = false;

  ItemChanges changes_;
  std::vector<KTFrame> pushes_;
  std::ptrdiff_t firstPushes_ = 0;
};

}  // namespace kest::server
