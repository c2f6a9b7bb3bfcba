/*
 * Turns changes to an account's records into rows of its SQLite database and keeps a seal, made of
 * sums over the rows' digests, in step with them. PlanChange works out the rows against those kept
 * in memory and writes nothing; Commit runs that plan in one transaction, and Followed then brings
 * memory up to date. They must go in that order, since a plan holds places in the kept rows and
 * pointers to them. WriteAccount sends a whole account through the same planning and writing, into
 * a draft that is read back.
 */
#include "server/host/account_writes.h"

#include <algorithm>

#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/catalog.h"
#include "server/host/account_files.h"
#include "server/host/account_reading.h"
#include "server/host/database.h"
#include "server/host/kept_answers.h"

namespace kest::server {
namespace {

constexpr std::string_view kPutRecord = "INSERT OR REPLACE INTO record(name, body, digest) VALUES(?1, ?2, ?3)";
constexpr std::string_view kPutItem = "INSERT OR REPLACE INTO item(list, seq, body, digest) VALUES(?1, ?2, ?3, ?4)";
// RETURNING hands back the deleted row's digest, so one statement removes the row and tells
// TakeOut what leaves the sum.
constexpr std::string_view kRemoveItem = "DELETE FROM item WHERE list = ?1 AND seq = ?2 RETURNING digest";
constexpr std::string_view kForgetAnswers = "DELETE FROM answer WHERE seq <= ?1 RETURNING digest";
constexpr std::string_view kPutOrder = "INSERT OR REPLACE INTO settled(order_id, body, digest) VALUES(?1, ?2, ?3)";
// The digests of the rows that a write replaces, which leave the seal.
constexpr std::string_view kRecordDigest = "SELECT digest FROM record WHERE name = ?1";
constexpr std::string_view kItemDigest = "SELECT digest FROM item WHERE list = ?1 AND seq = ?2";
constexpr std::string_view kOrderDigest = "SELECT digest FROM settled WHERE order_id = ?1";
constexpr std::string_view kMetaDigest = "SELECT digest FROM meta WHERE name = ?1";

// The rows that the statement finds or removes go from the sum.
void TakeOut(RowSum& sum, Database::Statement& rows) {
  while (rows.Step()) sum.Remove(rows.Int(0));
}

// A null item is nothing that a handler could read, and an account that held one would be taken for damaged as it is
// read: the change that left it is refused instead.
std::string ItemBody(const records::Slot& list, std::size_t at) {
  const records::Slot item = list.At(at);
  if (item.IsNull()) throw std::logic_error("it left a null in a list of records");
  return records::Encode(item.Nested());
}

// Finds the ListWrite that this plan already has for the list, or starts one. The reference points
// into a vector that the next new list may reallocate, so it must not be held across another call.
ListWrite& ListOf(Writes& writes, Kept& kept, const std::string& name) {
  for (ListWrite& list : writes.lists) {
    if (list.name == name) return list;
  }
  ListWrite& list = writes.lists.emplace_back();
  list.name = name;
  list.rows = &kept.lists[name];
  // Starts as saved, because PlanEdit and PlanEquips leave the flag alone and only PlanWholeList
  // sets it.
  list.isNull = list.rows->isNull;
  return list;
}

// The list as it is now, against its rows: the items that differ at each place, the places beyond its end, and
// those new.
void PlanWholeList(ListWrite& write, const records::Slot& list) {
  const ListRows& rows = *write.rows;
  write.isNull = list.IsNull();
  const std::size_t count = write.isNull ? 0 : list.Count();
  // With three rows saved and a list of two whose second item differs, place 1 goes into changed
  // and place 2 into removed; with a list of five whose first three are as saved, places 3 and 4
  // go into added.
  for (std::size_t at = 0; at < count; ++at) {
    std::string body = ItemBody(list, at);
    if (at >= rows.seqs.size()) {
      write.added.push_back(std::move(body));
    } else if (ContentOf(body) != rows.contents[at]) {
      write.changed.emplace_back(static_cast<int>(at), std::move(body));
    }
  }
  for (std::size_t at = count; at < rows.seqs.size(); ++at) write.removed.push_back(static_cast<int>(at));
}

void PlanEdit(ListWrite& write, const records::Slot& list, const ListEdit& edit) {
  write.removed = edit.removed;
  for (std::size_t at = edit.addedFrom; at < list.Count(); ++at) write.added.push_back(ItemBody(list, at));
}

void PlanEquips(ListWrite& write, const EquipChanges& equips) {
  for (const auto& [at, piece] : equips.changed) write.changed.emplace_back(at, records::Encode(piece));
  for (const RemovedEquip& removed : equips.removed) {
    // An empty body stands for a piece that was itself the last: nothing moves into its place, and
    // only its row goes.
    write.swapped.emplace_back(removed.at, removed.movedIn ? records::Encode(removed.movedIn) : std::string());
  }
  for (const auto& piece : equips.added) write.added.push_back(records::Encode(piece));
}

// The row of a record holds all but its lists of records and the records in its fields, which it names only when they
// are null.
std::string RowOf(const records::AnyRecord& record) {
  std::vector<std::size_t> fields;
  for (std::size_t at = 0; at < record.Info().fields.size(); ++at) {
    const records::FieldInfo& field = record.Info().fields[at];
    const bool isApart = IsItemField(field) || IsNestedField(field);
    // A null list or nested record stays among the row's fields, since it has no rows of its own
    // that could tell it is null.
    if (!isApart || records::Slot(field, record.Data()).IsNull()) fields.push_back(at);
  }
  return records::EncodeFields(record, fields);
}

// The records in the record's fields: those changed get their rows, and the row says which are null. A row written
// again gives those that it held rows of their own.
bool PlanNested(Writes& writes, const Kept& kept, const RecordChange& change, bool isNew, bool isRowChanged) {
  // Goes over the fields twice, since a later field can still decide that the record's row is
  // written, and only then does an unchanged record held in that row need a row of its own.
  const records::RecordInfo& info = change.record.Info();
  std::vector<std::size_t> apart;
  for (std::size_t at = 0; at < info.fields.size(); ++at) {
    const records::FieldInfo& field = info.fields[at];
    if (!IsNestedField(field)) continue;
    const bool isChanged = isNew || std::ranges::find(change.fields, at) != change.fields.end();
    const std::string name = ListName(info.name, field);
    const bool isNull = records::Slot(field, change.record.Data()).IsNull();
    if (isNull) {
      isRowChanged |= isChanged;
      continue;
    }
    // A changed record that the row still holds moves out: the row is written again without it,
    // and the record gets its own.
    isRowChanged |= isChanged && kept.inRow.contains(name);
    if (isChanged || kept.inRow.contains(name)) apart.push_back(at);
  }
  for (const std::size_t at : apart) {
    const records::FieldInfo& field = info.fields[at];
    const std::string name = ListName(info.name, field);
    const bool isChanged = isNew || std::ranges::find(change.fields, at) != change.fields.end();
    if (!isChanged && !isRowChanged) continue;
    writes.records.emplace_back(name, records::Encode(records::Slot(field, change.record.Data()).Nested()));
  }
  if (!isRowChanged) return false;
  for (const records::FieldInfo& field : info.fields) {
    if (IsNestedField(field)) {
      // Once written, the row holds just those nested fields that are null; FollowAll takes this
      // into memory after the commit.
      writes.inRow.emplace_back(ListName(info.name, field), records::Slot(field, change.record.Data()).IsNull());
    }
  }
  return true;
}

// Once the writes are committed, the rows in memory are as on the disk.
void Follow(const ListWrite& write) {
  // Applies the steps in the order in which RunWrites wrote them, since changed and removed count
  // places before anything moved, and added goes after what is left.
  ListRows& rows = *write.rows;
  for (const auto& [at, body] : write.changed) rows.contents[at] = ContentOf(body);
  if (!write.removed.empty()) {
    auto gone = write.removed.begin();
    // Closes the gaps in one pass, which needs the removed places in increasing order. With seqs
    // 1, 2, 3, 4 and places 1 and 2 removed, place 3 moves to place 1 and the size becomes 2,
    // leaving seqs 1 and 4.
    std::size_t kept = *gone;
    for (std::size_t at = kept; at < rows.seqs.size(); ++at) {
      if (gone != write.removed.end() && *gone == static_cast<int>(at)) {
        ++gone;
        continue;
      }
      rows.seqs[kept] = rows.seqs[at];
      rows.contents[kept++] = rows.contents[at];
    }
    rows.seqs.resize(kept);
    rows.contents.resize(kept);
  }
  for (const auto& [at, body] : write.swapped) {
    if (static_cast<std::size_t>(at) != rows.seqs.size() - 1) rows.contents[at] = ContentOf(body);
    rows.seqs.pop_back();
    rows.contents.pop_back();
  }
  for (const std::string& body : write.added) {
    // Gives the same numbers as RunWrites, which counted from next without advancing it.
    rows.seqs.push_back(rows.next++);
    rows.contents.push_back(ContentOf(body));
  }
  rows.isNull = write.isNull;
}

}  // namespace

// Sorts the record's fields into three: plain ones, which call for the record's own row; lists,
// which get a ListWrite; and nested records, left to PlanNested once the other fields have told
// whether the row changes.
void PlanRecord(Writes& writes, Kept& kept, const RecordChange& change, bool isNew) {
  const records::AnyRecord& record = change.record;
  const records::RecordInfo& info = record.Info();
  bool isRowChanged = isNew;
  for (std::size_t at = 0; at < info.fields.size(); ++at) {
    const records::FieldInfo& field = info.fields[at];
    const bool isChanged = isNew || std::ranges::find(change.fields, at) != change.fields.end();
    if (IsNestedField(field)) continue;
    if (!IsItemField(field)) {
      isRowChanged |= isChanged;
      continue;
    }
    const records::Slot list(field, record.Data());
    const std::string name = ListName(info.name, field);
    const bool isEquips = &info == &Account::kInfo && field.Key() == "equips";
    // The changes piece by piece are used only while the field itself is not marked as changed; if
    // it is, the plan below covers the list, and using both would write pieces twice.
    if (isEquips && !isChanged && !change.equips.IsEmpty()) PlanEquips(ListOf(writes, kept, name), change.equips);
    if (!isChanged) continue;
    ListWrite& write = ListOf(writes, kept, name);
    const auto edit = std::ranges::find(change.lists, at, &ListEdit::field);
    if (edit != change.lists.end()) {
      PlanEdit(write, list, *edit);
    } else {
      PlanWholeList(write, list);
    }
    // The row names a list only when it is null, so a list that turns null or stops being null
    // changes the row too. The kept flag is still the saved one, as Follow sets it after the
    // commit.
    isRowChanged |= write.isNull != write.rows->isNull;
  }
  if (PlanNested(writes, kept, change, isNew, isRowChanged)) writes.records.emplace_back(info.name, RowOf(record));
}

// Must run before FollowAll: places are looked up in the kept seqs, which have to be as they were
// when the plan was made.
void RunWrites(Database& db, const Writes& writes, Seal& seal, bool isNewFile) {
  for (const auto& [name, body] : writes.records) {
    if (!isNewFile) TakeOut(seal.records, db.Prepared(kRecordDigest).Bind(1, name));
    const std::int64_t digest = RowDigest(name, body);
    db.Prepared(kPutRecord).Bind(1, name).Bind(2, body).Bind(3, digest).Run();
    seal.records.Add(digest);
  }
  for (const ListWrite& list : writes.lists) {
    const auto put = [&](std::int64_t seq, std::string_view body) {
      if (!isNewFile) TakeOut(seal.items, db.Prepared(kItemDigest).Bind(1, list.name).Bind(2, seq));
      const std::int64_t digest = RowDigest(ItemKey(list.name, seq), body);
      db.Prepared(kPutItem).Bind(1, list.name).Bind(2, seq).Bind(3, body).Bind(4, digest).Run();
      seal.items.Add(digest);
    };
    for (const auto& [at, body] : list.changed) put(list.rows->seqs[at], body);
    const auto remove = [&](std::int64_t seq) {
      TakeOut(seal.items, db.Prepared(kRemoveItem).Bind(1, list.name).Bind(2, seq));
    };
    for (const int at : list.removed) remove(list.rows->seqs[at]);
    // A place keeps its row's seq, so the list reads back in its order.
    std::size_t count = list.rows->seqs.size();
    // With seqs 4, 7, 9 and place 0 taken out, the last item's body is written at seq 4 and row 9
    // is deleted; the next swap then counts 7 as the last.
    for (const auto& [at, body] : list.swapped) {
      const std::size_t last = --count;
      if (static_cast<std::size_t>(at) != last) put(list.rows->seqs[at], body);
      remove(list.rows->seqs[last]);
    }
    // Counted in a local copy, so that a transaction rolled back leaves next as it was.
    std::int64_t seq = list.rows->next;
    for (const std::string& body : list.added) put(seq++, body);
  }
}

void FollowAll(Kept& kept, const Writes& writes) {
  for (const ListWrite& list : writes.lists) Follow(list);
  for (const auto& [name, body] : writes.records) {
    if (!IsOwnRow(name)) continue;
    kept.ownRows[name] = body;
    kept.summary = nullptr;
  }
  for (const auto& [name, isInRow] : writes.inRow) {
    if (isInRow) {
      kept.inRow.insert(name);
    } else {
      kept.inRow.erase(name);
    }
  }
}

Writes WholeAccount(Kept& kept, const SavedAccount::Texts& texts) {
  Writes writes;
  for (const auto& [name, text] : texts) {
    const records::RecordInfo* info = ServerCatalog().Find(name);
    const records::AnyRecord record = info ? records::Decode(text, *info) : records::AnyRecord();
    // A text whose name the catalog does not know, or that decodes to nothing, is written as it
    // stands.
    if (!record) {
      writes.records.emplace_back(name, text);
      continue;
    }
    PlanRecord(writes, kept, {record, {}}, true);
  }
  return writes;
}

namespace {

// An answer is kept while those given after it come to less than the bound: the oldest that this one makes forgotten.
void PlanAnswer(PlannedChange& change, const Kept& kept, const JournalledAnswer& answer) {
  // Only a pointer is kept, so the answer must outlive the plan: Followed reads its size from it.
  change.answer = &answer;
  change.answerBody = records::Encode(answer);
  std::size_t bytes = kept.answerBytes + answer.answer->body.size();
  // Runs from the oldest. If the bound were 100, with 60 and 50 kept and 60 new, the total of 170
  // drops to 110 without the first, which is still enough, so it goes; without the second it would
  // be 60, so that one stays.
  for (const auto& [seq, size] : kept.answers) {
    if (bytes - size < kKeptAnswerBytes) break;
    bytes -= size;
    change.forgetUpTo = seq;
    ++change.forgotten;
  }
}

}  // namespace

PlannedChange PlanChange(Kept& kept, const std::vector<RecordChange>& changes, const JournalMark& mark,
                         const JournalledAnswer* answer, std::int64_t now) {
  PlannedChange planned;
  for (const RecordChange& change : changes) {
    PlanRecord(planned.writes, kept, change, !kept.account.Kept(change.record.Info()));
  }
  // Without an answer the body stays empty, which Commit and Followed take as nothing to write; an
  // empty order id does the same for the order.
  if (answer && answer->answer) PlanAnswer(planned, kept, *answer);
  planned.order = {mark.order_id, mark.product_id, mark.row_id};
  if (!mark.order_id.empty()) planned.orderBody = records::Encode(planned.order);
  planned.now = now;
  // The count is the one that Commit will reach: after 41 changes, at time 1700000000, the mark
  // reads 1700000000 42. A second plan made before this one is committed would repeat the number.
  planned.changedMark = Format("{0} {1}", now, kept.changes + 1);
  return planned;
}

void SealedTransaction(Database& db, Kept& kept, const std::function<void(Seal& seal)>& work) {
  // The work changes a copy. If it or the commit throws, Transaction rolls back and throws on, so
  // the kept seal and flags are not touched and still match the file.
  Seal seal;
  db.Transaction([&] {
    seal = kept.seal;
    work(seal);
    // Its header says it keeps a seal only in the transaction that writes one.
    if (!kept.isStamped) Stamp(db, kAccountApplication, kAccountVersion);
    PutSeal(db, seal);
  });
  kept.seal = seal;
  kept.isSealed = true;
  kept.isStamped = true;
}

void Commit(Database& db, Kept& kept, const PlannedChange& change) {
  SealedTransaction(db, kept, [&](Seal& seal) {
    RunWrites(db, change.writes, seal);
    const std::string_view mark = change.changedMark;
    TakeOut(seal.meta, db.Prepared(kMetaDigest).Bind(1, kChangedAt));
    const std::int64_t markDigest = RowDigest(kChangedAt, mark);
    db.Prepared(kPutMeta).Bind(1, kChangedAt).Bind(2, mark).Bind(3, markDigest).Run();
    seal.meta.Add(markDigest);
    if (!change.answerBody.empty()) {
      // Read but not advanced, because the commit can still fail; Followed moves it on.
      const std::int64_t seq = kept.nextAnswer;
      const std::string_view body = change.answerBody;
      const std::int64_t digest = RowDigest(AnswerKey(seq), body);
      db.Prepared(kPutAnswer).Bind(1, seq).Bind(2, body).Bind(3, digest).Run();
      seal.answers.Add(digest);
      if (change.forgotten > 0) TakeOut(seal.answers, db.Prepared(kForgetAnswers).Bind(1, change.forgetUpTo));
    }
    // Leaves only this lambda: SealedTransaction still writes the seal and commits.
    if (change.orderBody.empty()) return;
    const std::string_view id = change.order.order_id;
    TakeOut(seal.settled, db.Prepared(kOrderDigest).Bind(1, id));
    const std::int64_t digest = RowDigest(id, change.orderBody);
    db.Prepared(kPutOrder).Bind(1, id).Bind(2, change.orderBody).Bind(3, digest).Run();
    seal.settled.Add(digest);
  });
  // The backup after a change holds it.
  kept.changedAt = change.now;
  kept.changedMark = change.changedMark;
  ++kept.changes;
}

void Followed(Kept& kept, const PlannedChange& change) {
  FollowAll(kept, change.writes);
  if (!change.answerBody.empty()) {
    for (std::size_t forgotten = change.forgotten; forgotten > 0; --forgotten) {
      kept.answerBytes -= kept.answers.front().second;
      kept.answers.pop_front();
    }
    const std::size_t bytes = change.answer->answer->body.size();
    kept.answers.emplace_back(kept.nextAnswer++, bytes);
    kept.answerBytes += bytes;
  }
  kept.changedAt = change.now;
}

void WriteAccount(const std::filesystem::path& file, const SavedAccount::Texts& texts,
                  const std::vector<JournalledAnswer>& answers, std::int64_t changedAt) {
  const auto write = [&](const std::filesystem::path& draft) {
    Kept kept{std::make_unique<Database>(draft)};
    kept.db->Execute(std::string(kSchema));
    const Writes writes = WholeAccount(kept, texts);
    const std::string changed = std::to_string(changedAt);
    SealedTransaction(*kept.db, kept, [&](Seal& seal) {
      RunWrites(*kept.db, writes, seal, true);
      // A time of 0 or less writes no mark. Here the mark is the time alone, without the count
      // that PlanChange adds.
      if (changedAt > 0) {
        const std::int64_t digest = RowDigest(kChangedAt, changed);
        kept.db->Prepared(kPutMeta).Bind(1, kChangedAt).Bind(2, changed).Bind(3, digest).Run();
        seal.meta.Add(digest);
      }
      std::int64_t seq = 1;
      for (const JournalledAnswer& answer : answers) {
        const std::string body = records::Encode(answer);
        const std::int64_t digest = RowDigest(AnswerKey(seq), body);
        kept.db->Prepared(kPutAnswer).Bind(1, seq).Bind(2, body).Bind(3, digest).Run();
        seal.answers.Add(digest);
        ++seq;
      }
    });
    Reached("draft written");
    // Comes after the transaction, since SQLite cannot checkpoint inside one; it moves the commits
    // from the log beside the draft into the draft itself.
    kept.db->TakeInLog();
    if (!kept.db->IsWhole()) throw IoError("the draft fails its check");
  };
  const auto check = [&](const std::filesystem::path& draft) {
    Reached("draft sealed");
    Kept read;
    const std::size_t heard = OpenAccount(draft, read).size();
    // Each entry was written, but only those that hold an answer are expected back from
    // OpenAccount.
    const auto answered = std::ranges::count_if(answers, [](const auto& answer) { return answer.answer != nullptr; });
    if (!ReadsAs(read.account.Json(), texts) || std::cmp_not_equal(heard, answered)) {
      throw IoError("the draft does not read back as it was written");
    }
  };
  WriteWhole({.draft = With(file, kDraft), .target = file, .write = write, .check = check});
}

// A save of the old kind is read as it always was and written into a draft of its database in one transaction, with

}  // namespace kest::server
