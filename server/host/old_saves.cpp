#include "server/host/old_saves.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "server/catalog.h"
#include "server/host/account_names.h"
#include "server/host/given_answers.h"
#include "server/host/journal_mark.h"
#include "server/lost_changes.h"

namespace kest::server {
namespace {

constexpr const char* kExtension = ".json";
constexpr const char* kGoodCopy = ".json.bak";
constexpr const char* kJournal = ".log";
// Lists the records that the file holds, so that one gone missing is found out rather than read as its defaults.
constexpr std::string_view kContents = "#records";
// What each line of the journal did, beside it.
constexpr const char* kMarks = ".marks";

// The answer that a journal's line holds beside its change.
constexpr std::string_view kAnswer = "#answer";

// What a journal brought: its answers, the last line that applied, and what it undid.
struct Journal {
  std::vector<JournalledAnswer> answers;
  int applied = 0;
  LostChanges lost;
  // A line failed, or lines are lost: the journal is kept aside.
  bool isDamaged = false;
};

struct Loaded {
  SavedAccount account;
  Journal journal;
  // The journal is one that the file already holds.
  bool isFolded = false;
};

// A line names a record for the whole of it, or the record and this for the fields of it that changed.
constexpr std::string_view kFields = "#fields";
// Or the record and this for pieces of equipment, each of which replaces the one of its idx, or is new.
constexpr std::string_view kEquips = "#equips";
// Or the record and this for the idx of pieces of equipment that are gone.
constexpr std::string_view kRemovedEquips = "#removed_equips";
// Or the record and this for lists of it edited at their places, by field: {"of": count, "removed": [places],
// "added": [items]}.
constexpr std::string_view kLists = "#lists";
constexpr std::string_view kListRemoved = "removed";
constexpr std::string_view kListAdded = "added";
// How long the list was: an edit applies to that list alone.
constexpr std::string_view kListCount = "of";
constexpr std::string_view kEquipsField = "equips";
constexpr std::string_view kEquipKey = "equip_idx";
// Lines are numbered from 1 after each fold, so that one taken out whole is found out too.
constexpr std::string_view kLine = "#line";
// A file and each journal line end with a digest of what comes before, so that damage that still parses is found out.
constexpr std::string_view kDigest = "#digest";
// A file that took in a damaged journal names it by its digest, so that a crash before the journal is put aside does
// not read it, and count what it lost, again.
constexpr std::string_view kFolded = "#journal";
constexpr std::string_view kFileSeparator = ",\n";
constexpr std::string_view kFileEnd = "\n}\n";
constexpr std::string_view kLineSeparator = ",";
constexpr std::string_view kLineEnd = "}";

std::string Sealed(std::string_view body, std::string_view separator, std::string_view end) {
  return Format("{0}{1}\"{2}\":\"{3}\"{4}", body, separator, kDigest, ToHex(Md5(body)), end);
}

std::size_t DigestAt(std::string_view text, std::string_view separator) {
  return text.rfind(Format("{0}\"{1}\":\"", separator, kDigest));
}

// Throws where the text's digest does not match it, or where it has none and `isSealed`. Texts written before there
// were digests are read as before.
void CheckDigest(std::string_view text, std::string_view separator, std::string_view end, bool isSealed) {
  const std::size_t at = DigestAt(text, separator);
  if (at == std::string_view::npos) {
    if (isSealed) throw IoError("its digest is missing");
    return;
  }
  if (Sealed(text.substr(0, at), separator, end) != text) throw IoError("its digest does not match");
}

// Throws where the JSON is not what a record of that name holds; of the fields of a record, those given.
void CheckDecodes(std::string_view name, const json::Value& record) {
  const records::RecordInfo* info = ServerCatalog().Find(name);
  if (info && !records::Decode(record.ToJson(), *info)) throw IoError(Format("its {0} is empty", name));
}

// Throws where the account, or the fields of it that a line changes, would leave it without a player or a level.
void CheckSound(const json::Value& fields, bool isWhole) {
  const json::Value* user = fields.Find("user_info");
  if (!user && !isWhole) return;
  if (!user || (*user)["lv"].AsInt() <= 0) throw IoError("it leaves the account without a level");
}

// A line of the journal read back: its number, 0 on lines from before they had one, and its changes.
struct Line {
  int number = 0;
  json::Value changes;
};

// Throws where the line is damaged.
Line ReadLine(std::string_view text) {
  const bool isNumbered = text.find(Format("\"{0}\":", kLine)) != std::string_view::npos;
  CheckDigest(text, kLineSeparator, kLineEnd, isNumbered);
  json::Value changes = json::Parse(text);
  const int number = changes[kLine].AsInt();
  if (isNumbered && number <= 0) throw IoError("its number is not one");
  return {number, std::move(changes)};
}

// The journal applied to the records so far: those that its lines change in part are kept parsed until its end, and
// pieces of equipment by their idx, until the list is written whole again.
class Replay {
 public:
  explicit Replay(SavedAccount::Texts& texts) : texts_(texts) {}

  // Applies the changes, or throws and changes nothing.
  void Apply(const json::Value& changes, std::vector<JournalledAnswer>& answers) {
    const Ref<JournalledAnswer> answer = Check(changes);
    Change(changes);
    if (answer) answers.push_back(*answer);
  }

  // Writes the records back as text.
  void Finish() {
    for (auto& [name, edits] : equips_) {
      json::Value& record = parsed_.at(name);
      json::Array items;
      json::Array held = record[kEquipsField].Items();
      for (json::Value& item : held) {
        const std::string idx = item[kEquipKey].AsString();
        if (edits.gone.contains(idx)) continue;
        const auto piece = edits.pieces.find(idx);
        if (piece == edits.pieces.end()) {
          items.push_back(std::move(item));
          continue;
        }
        items.push_back(std::move(piece->second.second));
        edits.pieces.erase(piece);
      }
      // New pieces in the order they came.
      std::vector<std::pair<std::size_t, json::Value>> added;
      for (auto& [idx, piece] : edits.pieces) added.push_back(std::move(piece));
      std::ranges::sort(added, {}, [](const auto& piece) { return piece.first; });
      for (auto& [order, piece] : added) items.push_back(std::move(piece));
      record.Set(kEquipsField, json::Value(std::move(items)));
    }
    for (const auto& [name, record] : parsed_) texts_[name] = record.ToJson();
  }

 private:
  static std::pair<std::string, std::string_view> NameParts(const std::string& name) {
    for (const std::string_view part : {kFields, kEquips, kRemovedEquips, kLists}) {
      if (name.ends_with(part)) return {name.substr(0, name.size() - part.size()), part};
    }
    return {name, {}};
  }

  // Throws where any of the changes fails. Gives the answer that the line holds, if any.
  Ref<JournalledAnswer> Check(const json::Value& changes) {
    held_.clear();
    Ref<JournalledAnswer> answer;
    for (const auto& [name, record] : changes.Members()) {
      if (name == kDigest || name == kLine) continue;
      if (name == kAnswer) {
        answer = records::Decode<JournalledAnswer>(record.ToJson());
        if (!answer || !answer->answer) throw IoError("its answer is empty");
        continue;
      }
      const auto [whole, part] = NameParts(name);
      if (whole == Account::kInfo.name && (part.empty() || part == kFields)) CheckSound(record, part.empty());
      if (part == kEquips) {
        CheckEquips(record);
      } else if (part == kRemovedEquips) {
        CheckRemovedEquips(record);
      } else if (part == kLists) {
        CheckLists(whole, record);
      } else {
        CheckDecodes(whole, record);
      }
      if (!part.empty()) RecordOf(whole);
    }
    return answer;
  }

  void Change(const json::Value& changes) {
    for (const auto& [name, record] : changes.Members()) {
      if (name.starts_with('#')) continue;
      const auto [whole, part] = NameParts(name);
      if (part.empty()) {
        parsed_.insert_or_assign(whole, record);
        equips_.erase(whole);
      } else if (part == kFields) {
        json::Value& target = RecordOf(whole);
        for (const auto& [field, value] : record.Members()) target.Set(field, value);
        if (record.Find(kEquipsField)) equips_.erase(whole);
      } else if (part == kLists) {
        json::Value& target = RecordOf(whole);
        for (const auto& [field, edit] : record.Members()) {
          if (held_.contains(field)) continue;
          json::Array items;
          const json::Array& removed = edit[kListRemoved].Items();
          std::size_t gone = 0;
          if (const json::Value* list = target.Find(field); list && list->IsArray()) {
            for (std::size_t at = 0; at < list->Items().size(); ++at) {
              if (gone < removed.size() && removed[gone].AsInt() == static_cast<int>(at)) {
                ++gone;
                continue;
              }
              items.push_back(list->Items()[at]);
            }
          }
          for (const json::Value& item : edit[kListAdded].Items()) items.push_back(item);
          target.Set(field, json::Value(std::move(items)));
          if (field == kEquipsField) equips_.erase(whole);
        }
      } else if (part == kEquips) {
        EquipEdits& edits = equips_[whole];
        for (const json::Value& piece : record.Items()) {
          const std::string idx = piece[kEquipKey].AsString();
          edits.gone.erase(idx);
          const auto [found, isNew] = edits.pieces.try_emplace(idx, edits.next++, piece);
          if (!isNew) found->second.second = piece;
        }
      } else {
        EquipEdits& edits = equips_[whole];
        for (const json::Value& idx : record.Items()) {
          edits.pieces.erase(idx.AsString());
          edits.gone.insert(idx.AsString());
        }
      }
    }
  }

  static void CheckEquips(const json::Value& pieces) {
    if (!pieces.IsArray()) throw IoError("its pieces of equipment are not a list");
    for (const json::Value& piece : pieces.Items()) {
      const Ref<EquipProto> decoded = records::Decode<EquipProto>(piece.ToJson());
      if (!decoded || decoded->equip_idx.empty()) throw IoError("a piece of equipment is empty");
    }
  }

  static void CheckRemovedEquips(const json::Value& idxs) {
    if (!idxs.IsArray()) throw IoError("its pieces of equipment removed are not a list");
    for (const json::Value& idx : idxs.Items()) {
      if (!idx.IsString() || idx.AsString().empty()) throw IoError("a piece of equipment removed has no idx");
    }
  }

  // Each list edited must be there, and each place taken out in it, in increasing order.
  void CheckLists(const std::string& name, const json::Value& edits) {
    if (!edits.IsObject()) throw IoError("its lists edited are not an object");
    const json::Value& target = RecordOf(name);
    for (const auto& [field, edit] : edits.Members()) {
      const json::Value* list = target.Find(field);
      if (list && !list->IsArray() && !list->IsNull()) throw IoError(Format("its {0} is not a list", field));
      const std::size_t size = list && list->IsArray() ? list->Items().size() : 0;
      const json::Value& removed = edit[kListRemoved];
      const json::Value& added = edit[kListAdded];
      if (!removed.IsArray() || !added.IsArray()) throw IoError(Format("its edit of {0} is not whole", field));
      if (edit[kListCount].AsInt(-1) != static_cast<int>(size)) {
        if (!list || !IsHeld(*list, added)) throw IoError(Format("its edit of {0} is for another list", field));
        held_.insert(field);
        continue;
      }
      int last = -1;
      for (const json::Value& at : removed.Items()) {
        if (!at.IsInteger() || at.AsInt() <= last || at.AsInt() >= static_cast<int>(size)) {
          throw IoError(Format("its edit of {0} takes out what is not there", field));
        }
        last = at.AsInt();
      }
      CheckDecodes(name, json::Value(json::Object{{field, added}}));
    }
  }

  // A crash of the old store after it wrote the file and before it let the journal go left lines that the file holds
  // already: a list that holds every item that an edit added has had that edit.
  static bool IsHeld(const json::Value& list, const json::Value& added) {
    if (!list.IsArray() || added.Items().empty()) return false;
    std::set<std::string> items;
    for (const json::Value& item : list.Items()) items.insert(item.ToJson());
    return std::ranges::all_of(added.Items(), [&](const json::Value& item) { return items.contains(item.ToJson()); });
  }

  json::Value& RecordOf(const std::string& name) {
    if (const auto found = parsed_.find(name); found != parsed_.end()) return found->second;
    const auto text = texts_.find(name);
    if (text == texts_.end()) throw json::ParseError(Format("a change to {0}, which it lacks", name), 0);
    return parsed_.emplace(name, json::Parse(text->second)).first->second;
  }

  SavedAccount::Texts& texts_;
  std::map<std::string, json::Value, std::less<>> parsed_;
  // Of each record, the pieces changed or new since its list was last written whole, with the order in which each
  // first came, and the idx of those gone.
  struct EquipEdits {
    std::map<std::string, std::pair<std::size_t, json::Value>> pieces;
    std::set<std::string> gone;
    std::size_t next = 0;
  };
  std::map<std::string, EquipEdits, std::less<>> equips_;
  // The fields of the line's list edits that the record holds already.
  std::set<std::string, std::less<>> held_;
};

// The marks that can be read back, by line. A damaged mark is only a word less about what was lost.
std::map<int, JournalMark> ReadMarks(const std::filesystem::path& file) {
  std::map<int, JournalMark> marks;
  for (const std::string& text : Split(TryReadFile(file).value_or(""), '\n')) {
    if (text.empty()) continue;
    try {
      CheckDigest(text, kLineSeparator, kLineEnd, true);
      const Ref<JournalMark> mark = records::Decode<JournalMark>(text);
      if (mark && mark->line > 0) marks[mark->line] = *mark;
    } catch (const std::exception& error) {
      LogWarning(Format("[Server] {0} has a mark that fails: {1}", file.string(), error.what()));
    }
  }
  return marks;
}

// The journal is a write-ahead log: its lines apply in turn, and the account stops before the first line that no copy
// of can be read back, since a line holds the whole only of the fields that it changes, and so depends on those before
// it. Each line is written twice, so one damaged copy costs nothing. A last line without its line end is a write that a
// crash or a full disk cut short, before its change counted. What lies beyond the stop is lost: as far as the marks or
// any whole line beyond reach, and never more changes than the marks, or the lines, tell of.
Journal ApplyJournal(const std::filesystem::path& file, const std::filesystem::path& marksFile,
                     SavedAccount::Texts& texts) {
  Journal journal;
  Replay replay(texts);
  const std::string text = TryReadFile(file).value_or("");
  const std::map<int, JournalMark> marks = ReadMarks(marksFile);
  int reached = marks.empty() ? 0 : marks.rbegin()->first;
  // The lines after the last one that applied, or was a copy of one that did.
  int linesBeyond = 0;
  // A line that failed, which no copy has stood in for yet.
  bool isMissing = false;
  bool isStopped = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view body = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (body.empty()) continue;
    ++linesBeyond;
    try {
      const Line line = ReadLine(body);
      reached = std::max(reached, line.number);
      if (isStopped) continue;
      if (line.number > 0 && line.number <= journal.applied) {
        if (!isMissing) linesBeyond = 0;
        continue;
      }
      const bool isNext = line.number == 0 ? !isMissing : line.number == journal.applied + 1;
      if (!isNext) {
        isStopped = true;
        continue;
      }
      replay.Apply(line.changes, journal.answers);
      if (line.number > 0) journal.applied = line.number;
      isMissing = false;
      linesBeyond = 0;
    } catch (const std::exception& error) {
      if (end >= text.size()) {
        --linesBeyond;
        break;
      }
      LogWarning(Format("[Server] {0} has a line that fails: {1}", file.string(), error.what()));
      journal.isDamaged = true;
      isMissing = true;
    }
  }
  replay.Finish();

  // Each change has a mark and two lines; journals from before the marks wrote one line.
  const int marksBeyond = static_cast<int>(std::distance(marks.upper_bound(journal.applied), marks.end()));
  const int told = marks.empty() ? linesBeyond : std::max(marksBeyond, (linesBeyond + 1) / 2);
  int lost = static_cast<int>(std::min<std::int64_t>(std::int64_t{reached} - journal.applied, told));
  // Journals from before the marks tell a last line that failed by nothing else.
  if (lost <= 0 && isMissing && marks.empty()) lost = 1;
  if (lost <= 0) return journal;
  journal.isDamaged = true;
  journal.lost.count = lost;
  for (auto mark = marks.upper_bound(journal.applied); mark != marks.end(); ++mark) {
    journal.lost.undone.push_back(mark->second.what);
    if (mark->second.order_id.empty()) continue;
    journal.lost.orders.push_back(
        Share(SettledOrder{mark->second.order_id, mark->second.product_id, mark->second.row_id}));
  }
  return journal;
}

// Adds what this journal lost to what the account was still to hear of.
void AddLost(SavedAccount::Texts& texts, const LostChanges& lost) {
  constexpr int kMostCounted = 1'000'000;
  const auto told = texts.find(LostChanges::kInfo.name);
  const Ref<LostChanges> earlier = told == texts.end() ? nullptr : records::Decode<LostChanges>(told->second);
  LostChanges sum = earlier ? *earlier : LostChanges{};
  sum.count = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{sum.count} + lost.count, 0, kMostCounted));
  for (const std::string& what : lost.undone) sum.undone.push_back(what);
  for (const auto& order : lost.orders) sum.orders.push_back(order);
  texts[std::string(LostChanges::kInfo.name)] = records::Encode(sum);
}

// The nulls that the old store kept in lists of records, where a handler had left one, hold nothing and no handler
// reads past them: they are left out, in the record's lists and in those of the records within it. Gives how many.
std::size_t DropNulls(const records::AnyRecord& record) {
  std::size_t dropped = 0;
  for (const records::FieldInfo& field : record.Info().fields) {
    const records::Slot slot(field, record.Data());
    if (slot.IsNull()) continue;
    if (slot.Kind() == records::TypeKind::Record) {
      dropped += DropNulls(slot.Nested());
      continue;
    }
    if (slot.Kind() != records::TypeKind::List || slot.Type().list.element->kind != records::TypeKind::Record) continue;
    std::vector<records::AnyRecord> items;
    for (std::size_t at = 0; at < slot.Count(); ++at) {
      if (records::AnyRecord item = slot.At(at).Nested()) items.push_back(std::move(item));
    }
    if (items.size() != slot.Count()) {
      dropped += slot.Count() - items.size();
      slot.Clear();
      for (records::AnyRecord& item : items) slot.Append().SetNested(std::move(item));
    }
    for (std::size_t at = 0; at < slot.Count(); ++at) dropped += DropNulls(slot.At(at).Nested());
  }
  return dropped;
}

// Every record that this server knows, read as it will be: one that does not read fails the file, and a null one is
// as one that it lacks.
SavedAccount::Texts Readable(const SavedAccount& account) {
  SavedAccount::Texts texts = account.Json();
  for (auto each = texts.begin(); each != texts.end();) {
    const records::RecordInfo* info = ServerCatalog().Find(each->first);
    if (!info) {
      ++each;
      continue;
    }
    const records::AnyRecord record = account.Kept(*info);
    if (!record) {
      each = texts.erase(each);
      continue;
    }
    if (const std::size_t dropped = DropNulls(record); dropped > 0) {
      LogWarning(Format("[Server] {0} nulls in the lists of {1} are left out", dropped, each->first));
      each->second = records::Encode(record);
    }
    ++each;
  }
  return texts;
}

// A file without a digest is read as one from before there were digests.
std::optional<Loaded> Read(const std::filesystem::path& file, const std::filesystem::path& journal,
                           const std::filesystem::path& marks) {
  if (!FileExists(file)) return std::nullopt;
  try {
    SavedAccount::Texts texts;
    Loaded loaded;
    {
      // The text goes once parsed, and the parse once the records are out of it: the parse takes five times the text,
      // and a large save held both through the rest of its reading.
      const json::Value parts = [&] {
        const std::string text = ReadFile(file);
        CheckDigest(text, kFileSeparator, kFileEnd, false);
        return json::Parse(text);
      }();
      for (const auto& [name, record] : parts.Members()) {
        // The answers given once lived in the account; they have a store of their own now.
        if (!name.starts_with('#') && name != GivenAnswers::kInfo.name) texts[name] = record.ToJson();
      }
      for (const json::Value& name : parts[kContents].Items()) {
        if (!texts.contains(name.AsString())) throw IoError(Format("it lacks its {0}", name.AsString()));
      }
      const json::Value* folded = parts.Find(kFolded);
      loaded.isFolded = folded && folded->AsString() == ToHex(Md5(TryReadFile(journal).value_or("")));
    }
    if (!loaded.isFolded) loaded.journal = ApplyJournal(journal, marks, texts);
    if (loaded.journal.lost.count > 0) AddLost(texts, loaded.journal.lost);
    loaded.account = SavedAccount(std::move(texts));
    const records::AnyRecord account = loaded.account.Kept(Account::kInfo);
    if (!account || account.As<Account>()->user_info->lv <= 0) throw IoError("it has no level");
    loaded.account = SavedAccount(Readable(loaded.account));
    return loaded;
  } catch (const std::exception& error) {
    LogError(Format("[Server] the account {0} is damaged: {1}", file.string(), error.what()));
    return std::nullopt;
  }
}

}  // namespace

// Files were once named by the platform id in hexadecimal; they take their new names once.
void RenameOldSaves(const std::filesystem::path& folder) {
  for (const auto& file : ListFiles(folder)) {
    const std::string name = file.filename().string();
    const std::optional<std::string> renamed = RenamedFrom(name);
    if (!renamed) continue;
    std::error_code error;
    std::filesystem::rename(file, folder / *renamed, error);
    if (error) LogWarning(Format("[Server] cannot rename the account {0}: {1}", name, error.message()));
  }
}

std::set<std::string> OldSaveKeys(const std::filesystem::path& folder) {
  std::set<std::string> keys;
  for (const auto& file : ListFiles(folder)) {
    const std::string name = file.filename().string();
    for (const char* suffix : {kExtension, kGoodCopy}) {
      if (name.ends_with(suffix)) keys.insert(name.substr(0, name.size() - std::strlen(suffix)));
    }
  }
  return keys;
}

std::optional<OldSave> ReadOldSave(const std::filesystem::path& folder, const std::string& key) {
  const auto file = [&](const char* suffix) { return folder / (key + suffix); };
  std::optional<Loaded> loaded = Read(file(kExtension), file(kJournal), file(kMarks));
  if (!loaded) loaded = Read(file(kGoodCopy), file(kJournal), file(kMarks));
  if (!loaded) return std::nullopt;
  return OldSave{loaded->account.Json(), std::move(loaded->journal.answers)};
}

std::vector<JournalledAnswer> ReadOldAnswers(const std::filesystem::path& file) {
  std::vector<JournalledAnswer> answers;
  for (const std::string& line : Split(TryReadFile(file).value_or(""), '\n')) {
    try {
      if (const auto answer = records::Decode<JournalledAnswer>(line); answer && answer->answer)
        answers.push_back(*answer);
    } catch (const json::ParseError&) {
      // A line cut short by a crash.
    }
  }
  return answers;
}

}  // namespace kest::server
