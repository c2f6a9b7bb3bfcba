#include "server/call.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <ranges>

#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "server/registry.h"

namespace kest::server {
namespace {

// A record's text this long is read once and its second copy made from the first.
constexpr std::size_t kCopiedFrom = 8 << 20;

std::span<const std::size_t> EquipsField() {
  static const std::array<std::size_t, 1> field{
      static_cast<std::size_t>(Account::kInfo.Find("equips") - Account::kInfo.fields.data())};
  return field;
}

std::vector<std::size_t> AllFields(const records::RecordInfo& info) {
  std::vector<std::size_t> fields(info.fields.size());
  for (std::size_t at = 0; at < fields.size(); ++at) fields[at] = at;
  return fields;
}

int InBag(const SharedEquip& piece) { return piece && piece->equip_char_id == 0 ? 1 : 0; }

// Makes a call's changes to the pieces in a list of them in their saved order, each piece that it changed or added put
// in as `take` gives it; `places`, where given, follows them.
template <class Take>
void ApplyEquipChanges(SharedEquips& list, const EquipChanges& changes, EquipPlaces* places, const Take& take) {
  for (const auto& [at, piece] : changes.changed) {
    if (places) places->inBag += InBag(piece) - InBag(list[at]);
    list[at] = take(piece);
  }
  for (const RemovedEquip& removed : changes.removed) {
    if (places) places->Forget(list, removed.at);
    const int last = list.Count() - 1;
    if (removed.at != last) {
      if (places) places->Move(list, last, removed.at);
      list[removed.at] = std::move(list[last]);
    }
    list.pop_back();
  }
  for (const auto& piece : changes.added) {
    list.emplace_back(take(piece));
    if (places) places->Put(list, list.Count() - 1);
  }
}

}  // namespace

Reading::Reading(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved, Work work)
    : saved_(saved),
      work_(work),
      tables(tableSet),
      season(seasonContent),
      constants(*tableSet.GameConstant()),
      account(State<Account>()),
      user(*account.user_info),
      now(static_cast<std::int64_t>(Clock::UtcSeconds())) {}

// The records are the call's own to change; the Reading only shows them const.
Call::Call(const KeTableSet& tableSet, const SeasonContent& seasonContent, const SavedAccount& saved, Work work)
    : Reading(tableSet, seasonContent, saved, work),
      account(*static_cast<Account*>(Open(Account::kInfo))),
      user(*account.user_info) {}

std::int64_t Reading::StartOfDay(std::int64_t time) const {
  const std::int64_t intoDay = (time + constants.BaseTimeZone * kSecondsPerHour) % kSecondsPerDay;
  return time - (intoDay < 0 ? intoDay + kSecondsPerDay : intoDay);
}

DayType Reading::Weekday() const {
  const int sinceSunday = DateTime::FromUnixSeconds(now).AddHours(constants.BaseTimeZone).DayOfWeek();
  return sinceSunday == 0 ? DayType::DAY_SUN : static_cast<DayType>(sinceSunday);
}

// It runs as a handler's exception unwinds, so nothing may escape it: what cannot be put back is logged.
Call::~Call() {
  if (work_ == Work::OnCopies) return;
  try {
    if (isKept_) {
      ShareAskedEquips();
      return;
    }
    UndoEquips();
    for (const auto& [name, record] : opened_) {
      const records::AnyRecord kept = saved_.Kept(record.Info());
      if (!kept || kept.Data() != record.Data()) continue;
      saved_.Undo(record.Info(),
                  saved_.Unsaved(record, kChecksUnreadFields ? std::span<const std::size_t>() : Unread(record)));
    }
  } catch (const std::exception& error) {
    LogError(Format("[Server] a call's changes cannot be put back: {0}", error.what()));
  }
}

void Call::UndoEquips() {
  if (isEquipsAsked_) return;
  SharedEquips& equips = EquipKeeper::Of(account);
  // Cut or added to behind the call: the list as saved is put back whole.
  if (equips.Count() != EquipsHeldNow()) {
    saved_.Undo(Account::kInfo, EquipsField());
    saved_.PutBackEquipsChangedBehind();
    return;
  }
  equips.resize(equips.size() - equipsAdded_.size());
  // The last removal first, each putting back the piece that took the place at the end.
  for (const Removal& removal : std::views::reverse(equipsRemoved_)) {
    if (removal.at == equips.Count()) {
      equips.push_back(removal.piece);
      continue;
    }
    equips.push_back(std::move(equips[removal.at]));
    equips[removal.at] = removal.piece;
  }
  for (const int at : equipsAsked_) saved_.UndoEquip(at);
  for (const Removal& removal : equipsRemoved_) saved_.UndoEquip(removal.savedAt);
  // A call that failed looks at every piece, so that a list reordered past the types, by a cast, goes back too.
  if (!std::ranges::equal(equips, saved_.SavedEquips())) saved_.Undo(Account::kInfo, EquipsField());
  saved_.PutBackEquipsChangedBehind();
}

void Call::ShareAskedEquips() {
  if (isEquipsAsked_) return;
  // The saved list is in the order of the list now.
  const SharedEquips& saved = saved_.SavedEquips();
  for (const int at : equipsAsked_) {
    const int now = LivePlace(at);
    if (now < 0 || !saved.HasIndex(now) || account.equips[now] == saved[now]) continue;
    if (records::Equal(account.equips[now], saved[now])) saved_.UndoEquip(now);
  }
}

// Its pieces stay shared: none can be changed in the list, only replaced there.
SharedEquips& Call::Equips() {
  isEquipsAsked_ = true;
  return EquipKeeper::Of(account);
}

int Reading::EquipsHeldNow() const {
  return saved_.SavedEquips().Count() - static_cast<int>(equipsRemoved_.size()) + equipsAdded_.Count();
}

int Reading::LivePlace(int savedAt) const {
  const auto moved = livePlaces_.find(savedAt);
  return moved == livePlaces_.end() ? savedAt : moved->second;
}

int Reading::SavedPlace(int at) const {
  const auto moved = savedPlaces_.find(at);
  return moved == savedPlaces_.end() ? at : moved->second;
}

int Reading::LivePlaceOf(std::string_view idx, int* savedAt) const {
  const SharedEquips& equips = account.equips;
  const auto isIt = [&](int at) { return equips.HasIndex(at) && equips[at] && equips[at]->equip_idx == idx; };
  if (!isEquipsAsked_) {
    const int added = equipsAdded_.IndexWhere([&](const auto& piece) { return piece->equip_idx == idx; });
    if (added >= 0) return equips.Count() - equipsAdded_.Count() + added;
    const int at = saved_.EquipAt(idx);
    if (at < 0) return -1;
    const int now = LivePlace(at);
    if (now < 0) return -1;
    // Only the call changes the list, in step with what it knows of it; whatever got past that is refused.
    if (!isIt(now)) throw std::logic_error("the account's equips changed without being asked for");
    if (savedAt) *savedAt = at;
    return now;
  }
  // The whole list was asked for, to change at will.
  return equips.IndexWhere([&](const auto& piece) { return piece && piece->equip_idx == idx; });
}

Ref<EquipProto> Call::Equip(std::string_view idx) {
  int savedAt = -1;
  const int at = LivePlaceOf(idx, &savedAt);
  if (at < 0) return nullptr;
  if (savedAt >= 0 && std::ranges::find(equipsAsked_, savedAt) == equipsAsked_.end()) equipsAsked_.push_back(savedAt);
  return Own(EquipKeeper::Of(account)[at]);
}

Ref<EquipProto> Call::Own(SharedEquip& place) {
  if (const auto own = ownEquips_.find(place.Get()); own != ownEquips_.end()) return own->second;
  // Shared until now, with the saved list or whatever else holds it.
  Ref<EquipProto> copy = records::Clone(place);
  place = copy;
  ownEquips_.emplace(copy.Get(), copy);
  return copy;
}

const EquipProto* Reading::FindEquip(std::string_view idx) const {
  const int at = LivePlaceOf(idx);
  return at < 0 ? nullptr : account.equips[at].Get();
}

void Call::AddEquip(Ref<EquipProto> piece) {
  if (piece) ownEquips_.emplace(piece.Get(), piece);
  if (!isEquipsAsked_) equipsAdded_.push_back(piece);
  EquipKeeper::Of(account).push_back(std::move(piece));
}

bool Call::RemoveEquip(std::string_view idx) {
  int savedAt = -1;
  const int at = LivePlaceOf(idx, &savedAt);
  if (at < 0) return false;
  SharedEquips& equips = EquipKeeper::Of(account);
  // A whole list is saved whole, in its order.
  if (isEquipsAsked_) {
    equips.RemoveAt(at);
    return true;
  }
  const int held = equips.Count() - equipsAdded_.Count();
  if (savedAt < 0) {
    equipsAdded_.RemoveAt(at - held);
    equips.RemoveAt(at);
    return true;
  }
  // The last of the pieces held before takes its place; those added stay at the end, in their order.
  const int last = held - 1;
  const int moved = SavedPlace(last);
  Removal& removal = equipsRemoved_.emplace_back(Removal{at, savedAt, equips[at]});
  std::erase(equipsAsked_, savedAt);
  livePlaces_[savedAt] = -1;
  savedPlaces_.erase(last);
  if (at != last) {
    equips[at] = std::move(equips[last]);
    removal.movedIn = equips[at];
    livePlaces_[moved] = at;
    savedPlaces_[at] = moved;
  }
  equips.RemoveAt(last);
  return true;
}

int Reading::EquipsInBag() const {
  if (isEquipsAsked_) return static_cast<int>(std::ranges::count_if(account.equips, InBag));
  const SharedEquips& saved = saved_.SavedEquips();
  int count = saved_.SavedEquipsInBag();
  for (const int at : equipsAsked_) count += InBag(account.equips[LivePlace(at)]) - InBag(saved[at]);
  for (const Removal& removal : equipsRemoved_) count -= InBag(saved[removal.savedAt]);
  for (const auto& piece : equipsAdded_) count += InBag(piece);
  return count;
}

EquipChanges Call::ChangedEquips() const {
  EquipChanges changes;
  if (isEquipsAsked_) return changes;
  const SharedEquips& saved = saved_.SavedEquips();
  for (const int at : equipsAsked_) {
    const SharedEquip& piece = account.equips[LivePlace(at)];
    if (!records::Equal(piece, saved[at])) changes.changed.emplace_back(at, piece);
  }
  std::ranges::sort(changes.changed, {}, [](const auto& change) { return change.first; });
  changes.added = equipsAdded_;
  for (const Removal& removal : equipsRemoved_) {
    changes.removed.push_back({removal.at, saved[removal.savedAt]->equip_idx, removal.movedIn});
  }
  return changes;
}

std::span<const std::size_t> Call::Unread(const records::AnyRecord& record) const {
  if (isEquipsAsked_ || &record.Info() != &Account::kInfo) return {};
  return EquipsField();
}

std::vector<std::size_t> Call::Unsaved(const records::AnyRecord& record) const {
  const std::span<const std::size_t> unread = Unread(record);
  // Neither a piece where it is shared nor the list in the account can be changed but by a cast, which would be lost
  // unseen: every build looks at the list's length, the tests' builds at every piece as well.
  const bool isChangedBehind =
      kChecksUnreadFields ? !HasOnlyAskedEquipsChanged() : account.equips.Count() != EquipsHeldNow();
  if (!unread.empty() && isChangedBehind) {
    throw std::logic_error(
        Format("the account's {0} changed without being asked for", record.Info().fields[unread.front()].Key()));
  }
  return saved_.Unsaved(record, unread);
}

bool Call::HasOnlyAskedEquipsChanged() const {
  const SharedEquips& saved = saved_.CheckedEquips();
  const SharedEquips& equips = account.equips.All();
  const int held = saved.Count() - static_cast<int>(equipsRemoved_.size());
  if (held + equipsAdded_.Count() != equips.Count()) return false;
  for (int live = 0; live < held; ++live) {
    const int at = SavedPlace(live);
    const bool isSame = records::Equal(equips[live], saved[at]);
    if (!isSame && std::ranges::find(equipsAsked_, at) == equipsAsked_.end()) return false;
  }
  int live = held;
  for (const auto& piece : equipsAdded_) {
    if (equips[live++] != piece) return false;
  }
  return true;
}

SavedAccount::Decoded& SavedAccount::DecodedOf(const records::RecordInfo& info) const {
  if (const auto decoded = decoded_.find(info.name); decoded != decoded_.end()) return decoded->second;
  const auto json = texts_.find(info.name);
  if (json == texts_.end()) return decoded_[std::string(info.name)];
  const std::size_t textBytes = json->second.size();
  const bool isAccount = &info == &Account::kInfo;
  records::AnyRecord saved = records::Decode(json->second, info);
  // A small text is read twice rather than copied: the generated readers are faster than a copy field by field. A
  // large one goes before the copy is made, so that it is never held beside both; so does the account's, whose pieces
  // the two share.
  records::AnyRecord live;
  if (textBytes < kCopiedFrom && !isAccount) live = records::Decode(json->second, info);
  // The text goes once read: the saved copy writes it again if it is asked for, and a large account's text would be
  // held beside its two copies for nothing.
  std::string().swap(json->second);
  try {
    if (!live) {
      live = records::AnyRecord::New(info);
      CopyToLive(saved, live, AllFields(info));
    }
  } catch (...) {
    json->second = records::Encode(saved);
    throw;
  }
  Decoded& decoded = decoded_.emplace(info.name, Decoded{std::move(live), std::move(saved)}).first->second;
  droppedBytes_[json->first] = textBytes;
  stale_.insert(json->first);
  // With the load, so that the first change does not wait for it.
  if (isAccount) {
    equipPlaces_.emplace().Build(decoded.saved.As<Account>()->equips);
    CheckEquipsAnew();
  }
  return decoded;
}

void SavedAccount::CopyToLive(const records::AnyRecord& saved, const records::AnyRecord& live,
                              std::span<const std::size_t> fields) {
  if (&saved.Info() != &Account::kInfo) return records::CopyFields(saved, live, fields);
  const std::size_t equips = EquipsField().front();
  std::vector<std::size_t> others;
  std::ranges::copy_if(fields, std::back_inserter(others), [&](std::size_t field) { return field != equips; });
  records::CopyFields(saved, live, others);
  if (std::ranges::find(fields, equips) != fields.end()) {
    EquipKeeper::Of(*live.As<Account>()) = saved.As<Account>()->equips.All();
  }
}

void SavedAccount::CheckEquipsAnew() const {
  if constexpr (!kChecksUnreadFields) return;
  checkedEquips_.clear();
  for (const SharedEquip& piece : SavedEquips()) checkedEquips_.push_back(records::Clone(piece));
}

void SavedAccount::PutBackEquipsChangedBehind() const {
  if constexpr (!kChecksUnreadFields) return;
  const Decoded& decoded = DecodedOf(Account::kInfo);
  if (!decoded.saved) return;
  SharedEquips& saved = EquipKeeper::Of(*decoded.saved.As<Account>());
  SharedEquips& live = EquipKeeper::Of(*decoded.live.As<Account>());
  for (int at = 0; at < saved.Count() && at < checkedEquips_.Count(); ++at) {
    if (records::Equal(saved[at], checkedEquips_[at])) continue;
    saved[at] = records::Clone(checkedEquips_[at]);
    live[at] = saved[at];
  }
}

const SavedAccount::Texts& SavedAccount::Json() const {
  for (const std::string& name : stale_) {
    texts_[name] = records::Encode(decoded_.at(name).saved);
    droppedBytes_.erase(name);
  }
  stale_.clear();
  return texts_;
}

std::size_t SavedAccount::JsonBytes() const {
  std::size_t bytes = 0;
  for (const auto& [name, text] : texts_) bytes += text.size();
  for (const auto& [name, dropped] : droppedBytes_) bytes += dropped;
  return bytes;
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
  const bool isNew = !decoded.live;
  if (isNew) {
    texts_.emplace(name, "");
    decoded.saved = records::Clone(record);
    decoded.live = records::AnyRecord::New(record.Info());
    CopyToLive(decoded.saved, decoded.live, AllFields(record.Info()));
  } else {
    records::CopyFields(record, decoded.saved, fields);
    // The live record takes fresh copies as well, so that nothing in it is shared with what the call made, as a record
    // read again from its JSON would not be; but for the pieces, which are never changed where they are.
    CopyToLive(decoded.saved, decoded.live, fields);
  }
  // The whole list of pieces saved anew: their places are taken again when next needed.
  if (&record.Info() == &Account::kInfo && (isNew || std::ranges::includes(fields, EquipsField()))) {
    equipPlaces_.reset();
    CheckEquipsAnew();
  }
}

std::optional<ListEdit> SavedAccount::ListEditOf(const records::AnyRecord& record, std::size_t field) const {
  const records::FieldInfo& info = record.Info().fields[field];
  if (info.type->kind != records::TypeKind::List || info.type->list.element->kind != records::TypeKind::Record) {
    return std::nullopt;
  }
  const records::Slot now(info, record.Data());
  const records::Slot was(info, DecodedOf(record.Info()).saved.Data());
  if (now.IsNull() || was.IsNull()) return std::nullopt;
  ListEdit edit{.field = field};
  std::size_t kept = 0;
  for (std::size_t at = 0; at < was.Count(); ++at) {
    if (kept < now.Count() && records::Equal(was.At(at).Nested(), now.At(kept).Nested())) {
      ++kept;
    } else {
      edit.removed.push_back(static_cast<int>(at));
    }
  }
  edit.addedFrom = static_cast<int>(kept);
  edit.savedCount = static_cast<int>(was.Count());
  if (edit.removed.size() + (now.Count() - kept) >= now.Count()) return std::nullopt;
  return edit;
}

void SavedAccount::Undo(const records::RecordInfo& info, std::span<const std::size_t> fields) const {
  const Decoded& decoded = DecodedOf(info);
  CopyToLive(decoded.saved, decoded.live, fields);
}

std::uint32_t EquipPlaces::HashOf(std::string_view idx) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(idx));
}

void EquipPlaces::Build(const Pieces& equips) {
  // At most half full, so that a probe ends soon.
  entries_.assign(std::bit_ceil(std::max(kSmallestTable, 2 * equips.size())), Entry{});
  count_ = 0;
  inBag = 0;
  for (int at = 0; at < equips.Count(); ++at) Put(equips, at);
}

std::size_t EquipPlaces::SlotOf(const Pieces& equips, std::string_view idx, std::uint32_t hash) const {
  std::size_t slot = Home(hash);
  for (; entries_[slot].at != kFree; slot = Next(slot)) {
    const Entry& entry = entries_[slot];
    if (entry.hash == hash && equips[entry.at]->equip_idx == idx) return slot;
  }
  return slot;
}

void EquipPlaces::Grow(const Pieces& equips) {
  std::vector<Entry> old = std::exchange(entries_, std::vector<Entry>(2 * entries_.size()));
  for (const Entry& entry : old) {
    if (entry.at == kFree) continue;
    std::size_t slot = Home(entry.hash);
    while (entries_[slot].at != kFree) slot = Next(slot);
    entries_[slot] = entry;
  }
}

void EquipPlaces::Put(const Pieces& equips, int at) {
  const SharedEquip& piece = equips[at];
  if (!piece) return;
  if (entries_.empty()) entries_.resize(kSmallestTable);
  inBag += piece->equip_char_id == 0 ? 1 : 0;
  if (2 * (count_ + 1) > entries_.size()) Grow(equips);
  const std::uint32_t hash = HashOf(piece->equip_idx);
  Entry& entry = entries_[SlotOf(equips, piece->equip_idx, hash)];
  if (entry.at != kFree) return;
  entry = {hash, at};
  ++count_;
}

// Frees its entry, and moves back each after it that would otherwise no longer be found from its home.
void EquipPlaces::Forget(const Pieces& equips, int at) {
  const SharedEquip& piece = equips[at];
  if (!piece || entries_.empty()) return;
  inBag -= piece->equip_char_id == 0 ? 1 : 0;
  std::size_t hole = SlotOf(equips, piece->equip_idx, HashOf(piece->equip_idx));
  if (entries_[hole].at != at) return;
  for (std::size_t slot = Next(hole); entries_[slot].at != kFree; slot = Next(slot)) {
    const std::size_t home = Home(entries_[slot].hash);
    const bool isHomeBetween = hole <= slot ? hole < home && home <= slot : hole < home || home <= slot;
    if (isHomeBetween) continue;
    entries_[hole] = entries_[slot];
    hole = slot;
  }
  entries_[hole] = Entry{};
  --count_;
}

void EquipPlaces::Move(const Pieces& equips, int from, int to) {
  const SharedEquip& piece = equips[from];
  if (!piece || entries_.empty()) return;
  Entry& entry = entries_[SlotOf(equips, piece->equip_idx, HashOf(piece->equip_idx))];
  if (entry.at == from) entry.at = to;
}

int EquipPlaces::At(const Pieces& equips, std::string_view idx) const {
  if (entries_.empty()) return -1;
  return entries_[SlotOf(equips, idx, HashOf(idx))].at;
}

const EquipPlaces& SavedAccount::PlacesOfEquips() const {
  const SharedEquips& equips = SavedEquips();
  if (!equipPlaces_) equipPlaces_.emplace().Build(equips);
  return *equipPlaces_;
}

int SavedAccount::EquipAt(std::string_view idx) const { return PlacesOfEquips().At(SavedEquips(), idx); }

int SavedAccount::SavedEquipsInBag() const { return PlacesOfEquips().inBag; }

const SharedEquips& SavedAccount::SavedEquips() const {
  // An account being made has none saved yet.
  [[clang::no_destroy]] static const SharedEquips none;
  const records::AnyRecord& saved = DecodedOf(Account::kInfo).saved;
  return saved ? saved.As<Account>()->equips.All() : none;
}

void SavedAccount::KeepEquips(const EquipChanges& changes) {
  if (changes.IsEmpty()) return;
  stale_.emplace(Account::kInfo.name);
  const Decoded& decoded = DecodedOf(Account::kInfo);
  // Taken before the list changes.
  EquipPlaces& places = const_cast<EquipPlaces&>(PlacesOfEquips());
  // The call's own pieces are saved as they are, and shared with the live list, which is in this order already: no
  // later call changes them where they are.
  ApplyEquipChanges(EquipKeeper::Of(*decoded.saved.As<Account>()), changes, &places,
                    [](const SharedEquip& piece) { return piece; });
  if constexpr (kChecksUnreadFields) {
    ApplyEquipChanges(checkedEquips_, changes, nullptr,
                      [](const SharedEquip& piece) { return SharedEquip(records::Clone(piece)); });
  }
}

void SavedAccount::UndoEquip(int at) const {
  const Decoded& decoded = DecodedOf(Account::kInfo);
  EquipKeeper::Of(*decoded.live.As<Account>())[at] = decoded.saved.As<Account>()->equips[at];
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
      EquipChanges equips;
      if (&record.Info() == &Account::kInfo) equips = ChangedEquips();
      std::vector<ListEdit> lists;
      for (const std::size_t field : fields) {
        // The pieces have ways of their own.
        if (&record.Info() == &Account::kInfo && field == EquipsField()[0]) continue;
        if (std::optional<ListEdit> edit = saved_.ListEditOf(record, field)) lists.push_back(*std::move(edit));
      }
      if (!fields.empty() || !equips.IsEmpty()) {
        changes.push_back({record, std::move(fields), std::move(equips), std::move(lists)});
      }
    } else if (!records::Equal(record, records::AnyRecord::New(record.Info()))) {
      // A record still at its defaults need not be saved.
      changes.push_back({record, {}});
    }
  }
  return changes;
}

Call::Mark Call::MarkChanges() const {
  Mark mark{.changes = Changes()};
  for (const RecordChange& change : mark.changes) {
    mark.values.push_back(records::AnyRecord::New(change.record.Info()));
    records::CopyFields(change.record, mark.values.back(), change.fields);
  }
  return mark;
}

void Call::RequireUnchangedSince(const Mark& mark) const {
  for (const RecordChange& now : Changes()) {
    const records::RecordInfo& info = now.record.Info();
    const auto was = std::ranges::find(mark.changes, now.record.Data(),
                                       [](const RecordChange& change) { return change.record.Data(); });
    const auto refuse = [&](std::string_view what) {
      throw std::logic_error(Format("a read changed the {0} of {1}", what, info.name));
    };
    if (was == mark.changes.end()) refuse(now.fields.empty() ? "pieces" : info.fields[now.fields.front()].Key());
    const EquipChanges& before = was->equips;
    if (now.equips.changed.size() != before.changed.size() || now.equips.added.size() != before.added.size() ||
        now.equips.removed.size() != before.removed.size()) {
      refuse("pieces");
    }
    // Of the fields changed before, those that changed again.
    std::vector<std::size_t> others;
    for (std::size_t field = 0; field < info.fields.size(); ++field) {
      const bool isMarked = std::ranges::find(was->fields, field) != was->fields.end();
      if (!isMarked) others.push_back(field);
      if (!isMarked && std::ranges::find(now.fields, field) != now.fields.end()) refuse(info.fields[field].Key());
    }
    const records::AnyRecord& value = mark.values[static_cast<std::size_t>(was - mark.changes.begin())];
    const std::vector<std::size_t> again = records::DifferingFields(now.record, value, others);
    if (!again.empty()) refuse(info.fields[again.front()].Key());
  }
}

void* Reading::Open(const records::RecordInfo& info) const {
  if (const auto found = opened_.find(info.name); found != opened_.end()) return found->second.Data();
  // One that cannot be read is not among those opened.
  const records::AnyRecord kept = saved_.Kept(info);
  records::AnyRecord record;
  if (!kept) {
    record = records::AnyRecord::New(info);
  } else {
    record = work_ == Work::OnCopies ? records::Clone(kept) : kept;
  }
  return opened_.emplace(info.name, std::move(record)).first->second.Data();
}

void Call::Raise(std::type_index type, const void* event) { Registry::Instance().Raise(*this, type, event); }

}  // namespace kest::server
