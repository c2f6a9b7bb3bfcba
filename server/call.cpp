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

std::int64_t Call::StartOfDay(std::int64_t time) const {
  const std::int64_t intoDay = (time + constants.BaseTimeZone * kSecondsPerHour) % kSecondsPerDay;
  return time - (intoDay < 0 ? intoDay + kSecondsPerDay : intoDay);
}

DayType Call::Weekday() const {
  const int sinceSunday = DateTime::FromUnixSeconds(now).AddHours(constants.BaseTimeZone).DayOfWeek();
  return sinceSunday == 0 ? DayType::DAY_SUN : static_cast<DayType>(sinceSunday);
}

Call::~Call() {
  if (work_ == Work::OnCopies || isKept_) return;
  UndoEquips();
  for (const auto& [name, record] : opened_) {
    const records::AnyRecord kept = saved_.Kept(record.Info());
    if (!kept || kept.Data() != record.Data()) continue;
    saved_.Undo(record.Info(),
                saved_.Unsaved(record, kChecksUnreadFields ? std::span<const std::size_t>() : Unread(record)));
  }
}

void Call::UndoEquips() {
  if (isEquipsAsked_) return;
  List<Ref<EquipProto>>& equips = account.equips;
  equips.resize(equips.size() - equipsAdded_.size());
  // In increasing order, each goes back where it was, the pieces before it being back already.
  for (const auto& [at, piece] : equipsRemoved_) equips.insert(equips.begin() + at, piece);
  const List<Ref<EquipProto>>& saved = saved_.SavedEquips();
  const auto undo = [&](int at) {
    if (!records::Equal(equips[at], saved[at])) saved_.UndoEquip(at);
  };
  for (const int at : equipsAsked_) undo(at);
  for (const auto& [at, piece] : equipsRemoved_) undo(at);
}

List<Ref<EquipProto>>& Call::Equips() {
  isEquipsAsked_ = true;
  return account.equips;
}

int Call::LivePlace(int savedAt) const {
  const auto before =
      std::ranges::lower_bound(equipsRemoved_, savedAt, {}, [](const auto& gone) { return gone.first; });
  return savedAt - static_cast<int>(before - equipsRemoved_.begin());
}

int Call::LivePlaceOf(std::string_view idx, int* savedAt) const {
  const List<Ref<EquipProto>>& equips = account.equips;
  const auto isIt = [&](int at) { return equips.HasIndex(at) && equips[at] && equips[at]->equip_idx == idx; };
  if (!isEquipsAsked_) {
    const int added = equipsAdded_.IndexWhere([&](const auto& piece) { return piece->equip_idx == idx; });
    if (added >= 0) return equips.Count() - equipsAdded_.Count() + added;
    const int at = saved_.EquipAt(idx);
    if (at < 0) return -1;
    const auto gone =
        std::ranges::lower_bound(equipsRemoved_, at, {}, [](const auto& removed) { return removed.first; });
    if (gone != equipsRemoved_.end() && gone->first == at) return -1;
    if (isIt(LivePlace(at))) {
      if (savedAt) *savedAt = at;
      return LivePlace(at);
    }
  }
  // The whole list was changed at will.
  return equips.IndexWhere([&](const auto& piece) { return piece && piece->equip_idx == idx; });
}

Ref<EquipProto> Call::Equip(std::string_view idx) {
  int savedAt = -1;
  const int at = LivePlaceOf(idx, &savedAt);
  if (at < 0) return nullptr;
  if (savedAt >= 0 && std::ranges::find(equipsAsked_, savedAt) == equipsAsked_.end()) equipsAsked_.push_back(savedAt);
  return account.equips[at];
}

const EquipProto* Call::FindEquip(std::string_view idx) const {
  const int at = LivePlaceOf(idx);
  return at < 0 ? nullptr : account.equips[at].Get();
}

void Call::AddEquip(Ref<EquipProto> piece) {
  if (!isEquipsAsked_) equipsAdded_.push_back(piece);
  account.equips.push_back(std::move(piece));
}

bool Call::RemoveEquip(std::string_view idx) {
  int savedAt = -1;
  const int at = LivePlaceOf(idx, &savedAt);
  if (at < 0) return false;
  if (!isEquipsAsked_) {
    if (savedAt < 0) {
      equipsAdded_.RemoveAt(at - (account.equips.Count() - equipsAdded_.Count()));
    } else {
      const auto place =
          std::ranges::lower_bound(equipsRemoved_, savedAt, {}, [](const auto& gone) { return gone.first; });
      equipsRemoved_.insert(place, {savedAt, account.equips[at]});
      std::erase(equipsAsked_, savedAt);
    }
  }
  account.equips.RemoveAt(at);
  return true;
}

int Call::EquipsInBag() const {
  const auto inBag = [](const Ref<EquipProto>& piece) { return piece && piece->equip_char_id == 0 ? 1 : 0; };
  if (isEquipsAsked_) return static_cast<int>(std::ranges::count_if(account.equips, inBag));
  const List<Ref<EquipProto>>& saved = saved_.SavedEquips();
  int count = saved_.SavedEquipsInBag();
  for (const int at : equipsAsked_) count += inBag(account.equips[LivePlace(at)]) - inBag(saved[at]);
  for (const auto& [at, piece] : equipsRemoved_) count -= inBag(saved[at]);
  for (const auto& piece : equipsAdded_) count += inBag(piece);
  return count;
}

EquipChanges Call::ChangedEquips() const {
  EquipChanges changes;
  if (isEquipsAsked_) return changes;
  const List<Ref<EquipProto>>& saved = saved_.SavedEquips();
  for (const int at : equipsAsked_) {
    const Ref<EquipProto>& piece = account.equips[LivePlace(at)];
    if (!records::Equal(piece, saved[at])) changes.changed.emplace_back(at, piece);
  }
  std::ranges::sort(changes.changed, {}, [](const auto& change) { return change.first; });
  changes.added = equipsAdded_;
  for (const auto& [at, piece] : equipsRemoved_) changes.removed.emplace_back(at, saved[at]->equip_idx);
  return changes;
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
  const List<Ref<EquipProto>>& equips = account.equips;
  if (saved.Count() - std::ssize(equipsRemoved_) + equipsAdded_.Count() != equips.Count()) return false;
  auto gone = equipsRemoved_.begin();
  int live = 0;
  for (int at = 0; at < saved.Count(); ++at) {
    if (gone != equipsRemoved_.end() && gone->first == at) {
      ++gone;
      continue;
    }
    const bool isSame = records::Equal(equips[live++], saved[at]);
    if (!isSame && std::ranges::find(equipsAsked_, at) == equipsAsked_.end()) return false;
  }
  for (const auto& piece : equipsAdded_) {
    if (equips[live++] != piece) return false;
  }
  return true;
}

SavedAccount::Decoded& SavedAccount::DecodedOf(const records::RecordInfo& info) const {
  if (const auto decoded = decoded_.find(info.name); decoded != decoded_.end()) return decoded->second;
  const auto json = texts_.find(info.name);
  if (json == texts_.end()) return decoded_[std::string(info.name)];
  records::AnyRecord live = records::Decode(json->second, info);
  records::AnyRecord saved = records::Clone(live);
  Decoded& decoded = decoded_.emplace(info.name, Decoded{std::move(live), std::move(saved)}).first->second;
  // With the load, so that the first change does not wait for it.
  if (&info == &Account::kInfo) equipPlaces_.emplace().Build(decoded.saved.As<Account>()->equips);
  return decoded;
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
  const bool isNew = !decoded.live;
  if (isNew) {
    texts_.emplace(name, "");
    decoded = {records::Clone(record), records::Clone(record)};
  } else {
    records::CopyFields(record, decoded.saved, fields);
    // The live record takes fresh copies as well, so that nothing in it is shared with what the call made, as a record
    // read again from its JSON would not be.
    records::CopyFields(decoded.saved, decoded.live, fields);
  }
  // The whole list of pieces saved anew: their places are taken again when next needed.
  if (&record.Info() == &Account::kInfo && (isNew || std::ranges::includes(fields, EquipsField()))) {
    equipPlaces_.reset();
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
  records::CopyFields(decoded.saved, decoded.live, fields);
}

void EquipPlaces::Build(const List<Ref<EquipProto>>& equips) {
  numberOf.clear();
  numberOf.reserve(equips.size());
  numbers.clear();
  numbers.reserve(equips.size());
  next = 0;
  inBag = 0;
  for (const auto& piece : equips) Append(piece);
}

void EquipPlaces::Append(const Ref<EquipProto>& piece) {
  numbers.push_back(next);
  if (piece) {
    numberOf.emplace(piece->equip_idx, next);
    inBag += piece->equip_char_id == 0 ? 1 : 0;
  }
  ++next;
}

int EquipPlaces::At(std::string_view idx) const {
  const auto found = numberOf.find(idx);
  if (found == numberOf.end()) return -1;
  return static_cast<int>(std::ranges::lower_bound(numbers, found->second) - numbers.begin());
}

const EquipPlaces& SavedAccount::PlacesOfEquips() const {
  const List<Ref<EquipProto>>& equips = SavedEquips();
  if (!equipPlaces_) equipPlaces_.emplace().Build(equips);
  return *equipPlaces_;
}

int SavedAccount::EquipAt(std::string_view idx) const { return PlacesOfEquips().At(idx); }

int SavedAccount::SavedEquipsInBag() const { return PlacesOfEquips().inBag; }

const List<Ref<EquipProto>>& SavedAccount::SavedEquips() const {
  // An account being made has none saved yet.
  [[clang::no_destroy]] static const List<Ref<EquipProto>> none;
  const records::AnyRecord& saved = DecodedOf(Account::kInfo).saved;
  return saved ? saved.As<Account>()->equips : none;
}

void SavedAccount::KeepEquips(const EquipChanges& changes) {
  if (changes.IsEmpty()) return;
  stale_.emplace(Account::kInfo.name);
  const Decoded& decoded = DecodedOf(Account::kInfo);
  List<Ref<EquipProto>>& saved = decoded.saved.As<Account>()->equips;
  List<Ref<EquipProto>>& live = decoded.live.As<Account>()->equips;
  EquipPlaces& places = const_cast<EquipPlaces&>(PlacesOfEquips());
  const auto inBag = [](const Ref<EquipProto>& piece) { return piece && piece->equip_char_id == 0 ? 1 : 0; };
  for (const auto& [at, piece] : changes.changed) {
    places.inBag += inBag(piece) - inBag(saved[at]);
    saved[at] = records::Clone(piece);
  }
  if (!changes.removed.empty()) {
    for (const auto& [at, idx] : changes.removed) {
      places.inBag -= inBag(saved[at]);
      places.numberOf.erase(idx);
    }
    // One pass over the list, however many went.
    auto gone = changes.removed.begin();
    int kept = gone->first;
    for (int at = kept; at < saved.Count(); ++at) {
      if (gone != changes.removed.end() && gone->first == at) {
        ++gone;
        continue;
      }
      saved[kept] = std::move(saved[at]);
      places.numbers[kept++] = places.numbers[at];
    }
    saved.resize(kept);
    places.numbers.resize(kept);
  }
  for (const auto& piece : changes.added) places.Append(saved.emplace_back(records::Clone(piece)));
  // The live list is in the same order now; what the call made is not shared with it, as a piece read again from its
  // JSON would not be.
  auto removedBefore = changes.removed.begin();
  for (const auto& [at, piece] : changes.changed) {
    while (removedBefore != changes.removed.end() && removedBefore->first < at) ++removedBefore;
    const int now = at - static_cast<int>(removedBefore - changes.removed.begin());
    live[now] = records::Clone(saved[now]);
  }
  for (int at = saved.Count() - changes.added.Count(); at < saved.Count(); ++at) live[at] = records::Clone(saved[at]);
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
