#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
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

// The pieces are const wherever they are shared, and their list is only read in the account, so a change to either
// behind the call does not compile. The tests run under the sanitizers: there a call compares the pieces it did not ask
// for as well, so that whatever gets past the types, as a cast, fails its test instead of being lost.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEST_CHECKS_UNREAD_FIELDS 1
#endif
#endif

namespace kest::server {

#ifdef KEST_CHECKS_UNREAD_FIELDS
inline constexpr bool kChecksUnreadFields = true;
#else
inline constexpr bool kChecksUnreadFields = false;
#endif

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

// What a call did to the account's pieces of equipment, other than asking for the whole list: the pieces it changed
// in place, by their places in the list as saved; then those it removed, in the order it removed them, each by its
// place in the list at that time, which the last of the list then takes, so that nothing after it moves; and those it
// added, which come at its end in this order.
// Each piece is shared from then on, with the saved account and with the answers that hold it, and so only read.
using SharedEquip = Ref<const EquipProto>;
using SharedEquips = List<SharedEquip>;
using PlacedEquips = std::vector<std::pair<int, SharedEquip>>;
struct RemovedEquip {
  int at = 0;
  std::string idx;
  // The piece that took its place; null when it was the last.
  SharedEquip movedIn;
};
struct EquipChanges {
  PlacedEquips changed;
  SharedEquips added;
  std::vector<RemovedEquip> removed;

  bool IsEmpty() const { return changed.empty() && added.empty() && removed.empty(); }
};

// A list of records that a call changed by taking some out and adding others at its end, as a chat channel's lines
// come and go: it is saved as that, not whole.
struct ListEdit {
  std::size_t field = 0;
  // The places in the saved list of those taken out, in increasing order.
  std::vector<int> removed;
  // Where those added begin in the list now.
  int addedFrom = 0;
  // How long the saved list was, so that the edit is never applied to another.
  int savedCount = 0;
};

// Of the account's pieces as saved, where each is, found without looking through the list, and how many lie in the bag.
// A flat table of places probed by the hash of a piece's idx, which it tells apart by the idx in the list itself: a
// large account's table is built without copying an idx or making a node for each. A piece removed gives its place to
// the last, so only that one's entry moves. Every call passes the list as it is at that moment.
class EquipPlaces {
 public:
  using Pieces = SharedEquips;

  void Build(const Pieces& equips);
  // The piece at `at` comes into the table; a second piece of an idx already there is not found by it.
  void Put(const Pieces& equips, int at);
  // The piece at `at`, still there, leaves the table.
  void Forget(const Pieces& equips, int at);
  // The piece at `from`, still there, is to be found at `to`.
  void Move(const Pieces& equips, int from, int to);
  // -1 when none has that idx.
  int At(const Pieces& equips, std::string_view idx) const;

  int inBag = 0;

 private:
  struct Entry {
    std::uint32_t hash = 0;
    // -1 when the entry is free.
    int at = -1;
  };
  static constexpr int kFree = -1;
  static constexpr std::size_t kSmallestTable = 16;

  static std::uint32_t HashOf(std::string_view idx);
  std::size_t Home(std::uint32_t hash) const { return hash & (entries_.size() - 1); }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (entries_.size() - 1); }
  // The entry of the piece of that idx, or the free one where it would go.
  std::size_t SlotOf(const Pieces& equips, std::string_view idx, std::uint32_t hash) const;
  void Grow(const Pieces& equips);

  std::vector<Entry> entries_;
  std::size_t count_ = 0;
};

// The account's list of pieces itself, to change: only the call and the saved account do, which keep what they know of
// it in step. Everyone else reads it as `Account::equips` or Call::ReadEquips.
class EquipKeeper {
  friend class Call;
  friend class SavedAccount;

  static SharedEquips& Of(Account& account) { return account.equips.items_; }
};

// An account at rest: the JSON of each of its records, by the record's name. Each is decoded once, when first used, and
// kept so, together with a copy as it was saved: a Call works on the decoded records themselves, and the copy tells
// which of their fields it changed. The account's pieces of equipment, by far the most of a large account, are shared
// between the two, and so const in both: a call changes a copy of its own (Call::Equip), which is saved as it is. So a
// piece that an answer holds stays as it was answered.
class SavedAccount {
 public:
  using Texts = std::map<std::string, std::string, std::less<>>;

  SavedAccount() = default;
  explicit SavedAccount(Texts texts) : texts_(std::move(texts)) {}

  const Texts& Json() const;
  // About how long its JSON is, as last written.
  std::size_t JsonBytes() const;
  bool IsEmpty() const { return texts_.empty(); }
  // Null when the account has no such record. Throws json::ParseError when the saved one is damaged.
  records::AnyRecord Kept(const records::RecordInfo& info) const;
  // The fields in which the record, one that the account has, differs from it as saved, less those `unread`.
  std::vector<std::size_t> Unsaved(const records::AnyRecord& record, std::span<const std::size_t> unread = {}) const;
  // The account's own record, or one that it lacks, is saved as it is now in these fields.
  void Keep(const records::AnyRecord& record, std::span<const std::size_t> fields);
  // Puts back these fields of the account's own record as they were saved.
  void Undo(const records::RecordInfo& info, std::span<const std::size_t> fields) const;
  // Of a field that differs from it as saved, a list of records, how it came from the saved one by taking some out and
  // adding at its end; none when that is no shorter than the list.
  std::optional<ListEdit> ListEditOf(const records::AnyRecord& record, std::size_t field) const;

  // Where the piece of equipment of that idx is in the account's list as saved, which between calls is its list in
  // memory too; -1 when there is none.
  int EquipAt(std::string_view idx) const;
  // The account's pieces as saved.
  const SharedEquips& SavedEquips() const;
  // How many of them lie in the bag, worn by nobody.
  int SavedEquipsInBag() const;
  // The pieces that a call added, removed and changed one by one are saved so, in the order that the call left them.
  void KeepEquips(const EquipChanges& changes);
  // The piece there in the list as it is now shares the saved one again, as it was saved.
  void UndoEquip(int at) const;
  // In the tests' builds, the pieces as saved, each a copy of its own, which tells a piece changed behind Call::Equip;
  // empty in others.
  const SharedEquips& CheckedEquips() const { return checkedEquips_; }
  // In the tests' builds, the pieces that were changed behind Call::Equip, and so as saved too, are put back as they
  // were saved. The list now must be in its saved order.
  void PutBackEquipsChangedBehind() const;

  bool operator==(const SavedAccount& other) const { return Json() == other.Json(); }

 private:
  struct Decoded {
    // What calls work on.
    records::AnyRecord live;
    // As saved; it shares nothing with the live one.
    records::AnyRecord saved;
  };
  Decoded& DecodedOf(const records::RecordInfo& info) const;
  // The live record takes these fields from the saved one, the pieces shared and the rest copied.
  static void CopyToLive(const records::AnyRecord& saved, const records::AnyRecord& live,
                         std::span<const std::size_t> fields);
  void CheckEquipsAnew() const;

  const EquipPlaces& PlacesOfEquips() const;

  // Only ever used under the game's lock.
  mutable Texts texts_;
  // The records whose JSON is yet to be written from their saved copy.
  mutable std::set<std::string, std::less<>> stale_;
  // The lengths of the texts let go once their records were read, until they are written again.
  mutable std::map<std::string, std::size_t, std::less<>> droppedBytes_;
  mutable std::map<std::string, Decoded, std::less<>> decoded_;
  // Built with the account's record, and kept in step with its saved list.
  mutable std::optional<EquipPlaces> equipPlaces_;
  mutable SharedEquips checkedEquips_;
};

// A record that a call changed, and its fields that changed, some of them lists edited so. Of the account, the pieces
// of equipment that the call added, removed or changed one by one come apart from its fields.
struct RecordChange {
  records::AnyRecord record;
  std::vector<std::size_t> fields;
  EquipChanges equips;
  std::vector<ListEdit> lists;
};

using ItemChanges = List<Ref<ItemChangeBaseProto>>;

// What a request that only reads is given: the account and its records only to read, so that nothing made for its
// answer reaches her save. A Call is one, with the means to change them; helpers that only look take a Reading.
class Reading {
 public:
  // A reader works on copies, so that nothing it holds on to changes with later requests.
  enum class Work { InPlace, OnCopies };

 protected:
  Reading(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved, Work work);
  Reading(const Reading&) = delete;
  ~Reading() = default;

  // The records in use. It comes first, since the references below point into it.
  mutable std::map<std::string_view, records::AnyRecord> opened_;
  const SavedAccount& saved_;
  const Work work_;

 public:
  const KeTableSet& tables;
  // What the server runs by itself: the season's event gachas and events.
  const SeasonContent& season;
  const KeTableGameConstData& constants;
  const Account& account;
  const UserProto& user;
  // Unix seconds, as all times are.
  const std::int64_t now;

  // The pieces of equipment, shared with the saved account.
  const SharedEquips& ReadEquips() const { return account.equips.All(); }
  // One piece to read while the call runs, by its idx; it asks for nothing. Null when there is none.
  const EquipProto* FindEquip(std::string_view idx) const;
  // The pieces worn by nobody.
  int EquipsInBag() const;

  // A feature's own saved state, to read.
  template <records::Record T>
  const T& State() const {
    return *static_cast<const T*>(Open(T::kInfo));
  }

  // Days and weekdays are those of the base time zone.
  std::int64_t StartOfToday() const { return StartOfDay(now); }
  // Midnight of the base time zone that began the day holding `time`.
  std::int64_t StartOfDay(std::int64_t time) const;
  bool IsToday(std::int64_t time) const { return time >= StartOfToday() && time < StartOfToday() + kSecondsPerDay; }
  DayType Weekday() const;

 protected:
  void* Open(const records::RecordInfo& info) const;
  // How long the list is after the call's own additions and removals.
  int EquipsHeldNow() const;
  // The place in the list now of a piece by its saved place; -1 once the call removed it.
  int LivePlace(int savedAt) const;
  // The saved place of the piece at that place in the list now, one of those held before the call.
  int SavedPlace(int at) const;
  // Where the piece of that idx is now, -1 when nowhere; and, of one from the saved list, its saved place.
  int LivePlaceOf(std::string_view idx, int* savedAt = nullptr) const;

  // The saved places of the pieces asked for one by one; those removed, in order, each with its saved place and the
  // piece as it went; the pieces added, in order. The list now is the saved one with those removals made, then those
  // added. Of the saved pieces that a removal moved or took out, where they are now, -1 for gone, and the other way.
  struct Removal {
    int at = 0;
    int savedAt = 0;
    SharedEquip piece;
    // What took its place.
    SharedEquip movedIn;
  };
  std::vector<int> equipsAsked_;
  std::vector<Removal> equipsRemoved_;
  SharedEquips equipsAdded_;
  // The pieces that are the call's own, copied or added, by where they are: only these are changed.
  std::unordered_map<const EquipProto*, Ref<EquipProto>> ownEquips_;
  std::unordered_map<int, int> livePlaces_;
  std::unordered_map<int, int> savedPlaces_;
  bool isEquipsAsked_ = false;
};

// One request's work on one account. It works on the account's records themselves rather than on copies, since most
// requests change little of a large account; unless the call is kept, the fields that it changed are put back as they
// were saved once it ends, so a request that fails leaves nothing behind.
class Call : public Reading {
 public:
  Call(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved,
       Work work = Work::InPlace);
  Call(const Call&) = delete;
  ~Call();

  // The same records as the Reading's, to change.
  Account& account;
  UserProto& user;

  // The pieces of equipment, which a player may keep by the thousand. The call compares them with the saved ones only
  // once they were asked for here, so a request that leaves them alone costs nothing for them. In `account` and here
  // they are shared with the saved account, and const: only Equip gives one to change. In `account` the list itself is
  // only read; this is the whole list, to add, take out, reorder or put other pieces in at will, and it is compared
  // and saved whole.
  SharedEquips& Equips();
  // One piece to change, by its idx; null when there is none. It is the call's own copy from then on, shared with
  // nothing saved. The call compares only the pieces asked for so, and saves only those of them that changed, unless
  // the whole list was asked for too.
  Ref<EquipProto> Equip(std::string_view idx);
  // A new piece, at the end of the list; it is saved alone.
  void AddEquip(Ref<EquipProto> piece);
  // Takes the piece of that idx out of the list, and says whether there was one; only its idx is saved. The last of the
  // pieces held before the call takes its place, so that a sale costs the same however many come after it.
  bool RemoveEquip(std::string_view idx);

  // A feature's own saved state: any record, usually from a schema beside its handlers. It starts with its defaults.
  using Reading::State;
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

  // Never the same twice for an account: the key of a new mail or piece of equipment.
  std::string NewIdx() { return std::to_string(++account.last_serial); }

  // The whole account, as it would be saved.
  SavedAccount Save() const;
  // The records in use that differ from the saved ones.
  std::vector<RecordChange> Changes() const;
  // What the call did is saved, or it changed nothing: its records stand as they are.
  void Keep() { isKept_ = true; }

  // What the call has changed so far, each field as it is now.
  struct Mark {
    std::vector<RecordChange> changes;
    std::vector<records::AnyRecord> values;
  };
  Mark MarkChanges() const;
  // Throws std::logic_error when the call changed anything since the mark, as a request that only reads must not:
  // what got past the Reading's types, a record changed through one that it shares, is then put back with the rest.
  void RequireUnchangedSince(const Mark& mark) const;

 private:
  void Raise(std::type_index type, const void* event);
  // The fields of an opened record that the call cannot have changed.
  std::span<const std::size_t> Unread(const records::AnyRecord& record) const;
  std::vector<std::size_t> Unsaved(const records::AnyRecord& record) const;
  // What the call did to the pieces one by one; nothing once the whole list was asked for.
  EquipChanges ChangedEquips() const;
  // Whether the list is the saved one with the call's own additions and removals, and differs from it only in the
  // pieces asked for one by one.
  bool HasOnlyAskedEquipsChanged() const;
  // Puts the list back as saved, before the fields of the account are.
  void UndoEquips();
  // Once the call is kept, the pieces it asked for and left as they were share the saved ones again.
  void ShareAskedEquips();
  // The piece in that place as the call's own to change: a copy the first time, which takes the place.
  Ref<EquipProto> Own(SharedEquip& place);

  bool isKept_ = false;
  ItemChanges changes_;
  std::vector<KTFrame> pushes_;
  std::ptrdiff_t firstPushes_ = 0;
};

}  // namespace kest::server
