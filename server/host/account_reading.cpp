#include "server/host/account_reading.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/json/value.h"
#include "engine/text/format.h"
#include "protocol/catalog.h"
#include "server/catalog.h"
#include "server/host/account_seal.h"
#include "server/host/database.h"

namespace kest::server {
namespace {

// The digest of the record's text as the codec writes it, whatever the order of its fields; none where it does not
// decode. Only the digest is kept, so that a large account is never held twice, decoded or written again.
std::optional<std::int64_t> DigestOfRecord(std::string_view text, const records::RecordInfo& info) {
  const records::AnyRecord record = records::Decode(text, info);
  if (!record) return std::nullopt;
  return RowDigest({}, records::Encode(record));
}

// The number that a row holds, as the store wrote it.
std::int64_t NumberIn(std::string_view key, std::string_view text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) throw Damaged(Format("the row {0} holds no number", key));
  return number;
}

bool HasRecords(Database& db) {
  Database::Statement& table = db.Prepared("SELECT 1 FROM sqlite_master WHERE name = 'record'");
  const bool isThere = table.Step();
  if (isThere) table.Run();
  return isThere;
}

bool HasRecordRows(Database& db) {
  Database::Statement& row = db.Prepared("SELECT 1 FROM record LIMIT 1");
  const bool isThere = row.Step();
  if (isThere) row.Run();
  return isThere;
}

// The texts of a list's items, joined by commas. Past its first half megabyte a list goes in pieces of a megabyte,
// so that a large one is never moved as it grows, and is copied once, into its record.
class ListText {
 public:
  void Add(std::string_view body) {
    constexpr std::size_t kPiece = 1 << 20;
    const bool isFirst = size_ == 0;
    const std::size_t bytes = body.size() + (isFirst ? 0 : 1);
    if (pieces_.empty()) pieces_.emplace_back();
    if (pieces_.back().size() >= kPiece / 2 && pieces_.back().size() + bytes > pieces_.back().capacity()) {
      pieces_.emplace_back().reserve(std::max(kPiece, bytes));
    }
    std::string& piece = pieces_.back();
    if (!isFirst) piece += ',';
    piece += body;
    size_ += bytes;
  }
  std::size_t Size() const { return size_; }
  // Into the end of `json`, each piece let go as it is in.
  void MoveInto(std::string& json) {
    for (std::string& piece : pieces_) {
      json += piece;
      std::string().swap(piece);
    }
    pieces_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t size_ = 0;
};

// The texts of the lists' items, by list; each row is checked as it is read.
using ListTexts = std::unordered_map<std::string, ListText>;

// The room that the record's lists and the records in its fields take in its JSON, so that it is written into once.
std::size_t InsertedBytes(const records::RecordInfo& info, std::string_view record, const ListTexts& lists,
                          const std::unordered_map<std::string, std::string>& nested) {
  std::size_t bytes = 0;
  for (const records::FieldInfo& field : info.fields) {
    if (IsNestedField(field)) {
      if (const auto found = nested.find(ListName(record, field)); found != nested.end()) {
        bytes += field.encodedKey.size() + found->second.size() + 1;
      }
      continue;
    }
    if (!IsItemField(field)) continue;
    bytes += field.encodedKey.size() + 3;
    if (const auto items = lists.find(ListName(record, field)); items != lists.end()) bytes += items->second.Size();
  }
  return bytes;
}

// The record's JSON: its row, with its lists of records and the records of its fields put in but for those that the row
// holds itself. Each list's text goes once it is in, so that a large account is not held twice as it is read.
std::string Assembled(std::string_view row, const records::RecordInfo* info, std::string_view record, ListTexts& lists,
                      const std::unordered_map<std::string, std::string>& nested, Kept& kept) {
  if (!info) return std::string(row);
  std::optional<json::Value> parsed;
  std::string json;
  json.reserve(row.size() + InsertedBytes(*info, record, lists, nested));
  json = row.substr(0, row.size() - 1);
  for (const records::FieldInfo& field : info->fields) {
    if (IsNestedField(field)) {
      const std::string name = ListName(record, field);
      if (row.find(field.encodedKey) != std::string_view::npos) {
        kept.inRow.insert(name);
      } else if (const auto found = nested.find(name); found != nested.end()) {
        if (json.size() > 1) json += ',';
        json += field.encodedKey;
        json += found->second;
      }
      continue;
    }
    if (!IsItemField(field)) continue;
    if (row.find(field.encodedKey) != std::string_view::npos) {
      if (!parsed) parsed = json::Parse(row);
      if (const json::Value* value = parsed->Find(field.Key()); value && value->IsNull()) {
        kept.lists[ListName(record, field)].isNull = true;
        continue;
      }
    }
    if (json.size() > 1) json += ',';
    json += field.encodedKey;
    json += '[';
    if (const auto items = lists.find(ListName(record, field)); items != lists.end()) items->second.MoveInto(json);
    json += ']';
  }
  json += '}';
  return json;
}

// The rows come list by list. Each is decoded once, with its record (`DecodeForUse`).
ListTexts ReadItems(Kept& kept) {
  ListTexts lists;
  // The list of the rows before, which the next rows are most likely of too.
  std::string last;
  ListRows* rows = nullptr;
  ListText* text = nullptr;
  Database::Statement& items = kept.db->Prepared("SELECT list, seq, body, digest FROM item ORDER BY list, seq");
  while (items.Step()) {
    const std::string_view list = items.Text(0);
    const std::int64_t seq = items.Int(1);
    const std::string_view body = items.Text(2);
    const std::string key = ItemKey(list, seq);
    CheckRow(key, body, items.Int(3));
    // Joined with the others, an empty one would leave no trace.
    CheckShape(key, body);
    kept.seal.items.Add(items.Int(3));
    if (!rows || list != last) {
      last = list;
      rows = &kept.lists[last];
      text = &lists[last];
    }
    rows->seqs.push_back(seq);
    rows->contents.push_back(ContentOf(body));
    rows->next = seq + 1;
    text->Add(body);
  }
  return lists;
}

// Each record put together from its row, its lists and the rows of the records in its fields.
SavedAccount::Texts ReadRecords(Kept& kept, ListTexts& lists) {
  std::map<std::string, std::string, std::less<>> rows;
  std::unordered_map<std::string, std::string> nested;
  Database::Statement& records = kept.db->Prepared("SELECT name, body, digest FROM record");
  while (records.Step()) {
    const std::string_view name = records.Text(0);
    const std::string_view body = records.Text(1);
    CheckRow(name, body, records.Int(2));
    kept.seal.records.Add(records.Int(2));
    if (KindOfRow(name)) CheckShape(name, body);
    (IsNestedRow(name) ? nested[std::string(name)] : rows[std::string(name)]) = body;
    if (IsOwnRow(name)) kept.ownRows[std::string(name)] = body;
  }
  SavedAccount::Texts texts;
  for (const auto& [name, body] : rows) {
    texts.emplace(name, Assembled(body, ServerCatalog().Find(name), name, lists, nested, kept));
  }
  return texts;
}

}  // namespace

std::vector<JournalledAnswer> ReadAnswers(Kept& kept) {
  Database::Statement& answers = kept.db->Prepared("SELECT seq, body, digest FROM answer ORDER BY seq");
  std::vector<JournalledAnswer> heard;
  while (answers.Step()) {
    const std::int64_t seq = answers.Int(0);
    CheckRow(AnswerKey(seq), answers.Text(1), answers.Int(2));
    kept.seal.answers.Add(answers.Int(2));
    kept.nextAnswer = seq + 1;
    // An answer is only ever given again, so one that an older server kept unreadable is passed over.
    Ref<JournalledAnswer> answer;
    try {
      answer = records::Decode<JournalledAnswer>(answers.Text(1));
    } catch (const json::ParseError& error) {
      LogError(Format("[Server] a kept answer cannot be read, and is passed over: {0}", error.what()));
    }
    if (!answer || !answer->answer) continue;
    kept.answers.emplace_back(seq, answer->answer->body.size());
    kept.answerBytes += answer->answer->body.size();
    heard.push_back(*answer);
  }
  return heard;
}

namespace {

void KeepChangedMark(Kept& kept, std::string_view mark) {
  kept.changedMark = mark;
  kept.changedAt = NumberIn(kChangedAt, kept.changedMark);
  if (const auto count = kept.changedMark.find(' '); count != std::string::npos) {
    kept.changes = NumberIn(kChangedAt, std::string_view(kept.changedMark).substr(count + 1));
  }
}

// When the account last changed, and its count of changes; gives the seal that it keeps, if any.
std::optional<Seal> ReadMeta(Kept& kept) {
  std::optional<Seal> sealed;
  Database::Statement& meta = kept.db->Prepared("SELECT name, body, digest FROM meta");
  while (meta.Step()) {
    const std::string_view name = meta.Text(0);
    CheckRow(name, meta.Text(1), meta.Int(2));
    if (name == kSealName) {
      sealed = SealIn(meta.Text(1));
      if (!sealed) throw Damaged("its seal does not read");
      continue;
    }
    kept.seal.meta.Add(meta.Int(2));
    if (name == kChangedAt) KeepChangedMark(kept, meta.Text(1));
  }
  return sealed;
}

// The store's orders are read whole as the account is told of them; here they are only counted into its seal.
void ReadSettled(Kept& kept) {
  Database::Statement& settled = kept.db->Prepared("SELECT order_id, body, digest FROM settled");
  while (settled.Step()) {
    CheckRow(settled.Text(0), settled.Text(1), settled.Int(2));
    kept.seal.settled.Add(settled.Int(2));
  }
}

// Each record is decoded for use now, once, with the items of its lists: one that no record reads, or a list that holds
// a null item, is damage found as the account opens, not at one of her requests.
void DecodeForUse(const SavedAccount& account) {
  std::vector<std::string> names;
  for (const auto& [name, text] : account.Json()) names.push_back(name);
  for (const std::string& name : names) {
    // A feature's state may be a record of the protocol's.
    const records::RecordInfo* info = ServerCatalog().Find(name);
    if (!info) info = ProtocolCatalog().Find(name);
    if (!info) continue;
    records::AnyRecord record;
    try {
      record = account.Kept(*info);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      throw Damaged(Format("the record {0} cannot be read: {1}", name, error.what()));
    }
    if (!record) throw Damaged(Format("the record {0} holds nothing", name));
    for (const records::FieldInfo& field : info->fields) {
      if (!IsItemField(field)) continue;
      const records::Slot list(field, record.Data());
      for (std::size_t at = 0; !list.IsNull() && at < list.Count(); ++at) {
        if (list.At(at).IsNull()) throw Damaged(Format("an item of {0} holds nothing", ListName(name, field)));
      }
    }
  }
}

std::vector<JournalledAnswer> Read(Kept& kept) {
  ListTexts lists = ReadItems(kept);
  SavedAccount::Texts texts = ReadRecords(kept, lists);
  std::vector<JournalledAnswer> heard = ReadAnswers(kept);
  ReadSettled(kept);
  const std::optional<Seal> sealed = ReadMeta(kept);
  if (texts.empty() && lists.empty()) throw Unmade("it has no records");
  CompareSeal({kept.seal, sealed, IsOfSealedVersion(*kept.db)});
  kept.isSealed = sealed.has_value();
  if (!texts.contains(Account::kInfo.name)) throw Damaged("it has no Account");
  kept.account = SavedAccount(std::move(texts));
  DecodeForUse(kept.account);
  return heard;
}

// Its rows read under the schema that it has, or it is damaged: a table or column of ours that it lacks is named.
std::vector<JournalledAnswer> ReadMisshapen(Kept& kept) {
  try {
    return Read(kept);
  } catch (const Unmade&) {
    throw;
  } catch (const std::exception& error) {
    if (FailureOf(error) != Failure::Damage) throw;
    // What an older server left of a first login cut short as it made the tables holds nothing of hers.
    if (!HasRecordRows(*kept.db)) throw Unmade("it has no records");
    throw Damaged(Format("{0}, and its rows do not read: {1}", kept.misshapen, error.what()));
  }
}

// What every reading of a file asks first: its pages sound, its version ours, its tables there, and how its form
// differs from ours.
void OpenAndCompare(const std::filesystem::path& file, Kept& kept) {
  const bool isAsChecked = kept.checkedAs && StampOf(file) == kept.checkedAs;
  kept.db = std::make_unique<Database>(file);
  if (!isAsChecked && !kept.db->IsSound()) throw Damaged("its pages fail their check");
  CheckVersion(*kept.db, kAccountVersion);
  kept.isStamped = kept.db->Pragma("user_version") == kAccountVersion;
  if (!HasRecords(*kept.db)) throw Unmade("it has no tables");
  kept.misshapen = DifferenceOf(*kept.db, kAccountForm);
}

}  // namespace

std::vector<JournalledAnswer> OpenAccount(const std::filesystem::path& file, Kept& kept) {
  try {
    OpenAndCompare(file, kept);
    if (kept.misshapen.empty()) return Read(kept);
    return ReadMisshapen(kept);
  } catch (...) {
    CloseAsItIs(kept.db);
    throw;
  }
}

std::vector<JournalledAnswer> CheckAccount(const std::filesystem::path& file, Kept& kept) {
  try {
    OpenAndCompare(file, kept);
    if (!kept.misshapen.empty()) return {};
    const SealedRows read = ReadSeal(*kept.db);
    if (read.rows.records.count == 0 && read.rows.items.count == 0) throw Unmade("it has no records");
    CompareSeal(read);
    std::vector<JournalledAnswer> heard = ReadAnswers(kept);
    kept.seal = read.rows;
    kept.isSealed = read.kept.has_value();
    Database::Statement& own = kept.db->Prepared("SELECT name, body FROM record WHERE name = ?1 OR name LIKE ?2");
    for (own.Bind(1, Account::kInfo.name).Bind(2, Format("{0}.%", Account::kInfo.name)); own.Step();) {
      if (IsOwnRow(own.Text(0))) kept.ownRows[std::string(own.Text(0))] = own.Text(1);
    }
    if (!kept.ownRows.contains(Account::kInfo.name)) throw Damaged("it has no Account");
    Database::Statement& changed = kept.db->Prepared("SELECT body FROM meta WHERE name = ?1");
    for (changed.Bind(1, kChangedAt); changed.Step();) KeepChangedMark(kept, changed.Text(0));
    return heard;
  } catch (...) {
    CloseAsItIs(kept.db);
    throw;
  }
}

std::int64_t CheckedCopy(const std::filesystem::path& file) {
  Database db(file);
  if (!db.IsWhole()) throw IoError("the copy fails its checks");
  CheckVersion(db, kAccountVersion);
  if (const std::string difference = DifferenceOf(db, kAccountForm); !difference.empty()) throw Damaged(difference);
  CompareSeal(ReadSeal(db));
  Database::Statement& account = db.Prepared("SELECT 1 FROM record WHERE name = ?1");
  if (!account.Bind(1, Account::kInfo.name).Step()) throw Damaged("it has no Account");
  account.Run();
  std::int64_t changes = 0;
  Database::Statement& meta = db.Prepared("SELECT body FROM meta WHERE name = ?1");
  for (meta.Bind(1, kChangedAt); meta.Step();) {
    const std::string_view body = meta.Text(0);
    if (const std::size_t count = body.find(' '); count != std::string_view::npos) {
      changes = NumberIn(kChangedAt, body.substr(count + 1));
    }
  }
  return changes;
}

bool ReadsAs(const SavedAccount::Texts& read, const SavedAccount::Texts& written) {
  if (read.size() != written.size()) return false;
  for (const auto& [name, text] : written) {
    const auto found = read.find(name);
    if (found == read.end()) return false;
    const records::RecordInfo* info = ServerCatalog().Find(name);
    if (!info) {
      if (found->second != text) return false;
      continue;
    }
    const std::optional<std::int64_t> ours = DigestOfRecord(text, *info);
    if (!ours || DigestOfRecord(found->second, *info) != ours) return false;
  }
  return true;
}

}  // namespace kest::server
