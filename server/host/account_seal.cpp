/*
 * Adds up the rows of an account's file or of the order book, table by table, and holds the result
 * against the seal kept in `meta`. Reading checks the rows and fills both sides of the comparison,
 * but compares nothing: a caller passes the result to `CompareSeal`, which throws on a difference.
 * `PutSeal` writes the same text that reading parses, and one set of templates serves both kinds
 * of seal.
 */
#include "server/host/account_seal.h"

#include <array>
#include <charconv>

#include "engine/text/format.h"
#include "server/host/account_rows.h"
#include "server/host/database.h"

namespace kest::server {
namespace {

constexpr std::string_view kPutSeal = "INSERT OR REPLACE INTO meta(name, body, digest) VALUES(?1, ?2, ?3)";

// The sums in the order that the text keeps them.
template <typename Sealed>
auto SumsOf(Sealed& seal) {
  // Only `Seal` has `records`, so its presence picks the five sums; a `BookSeal` gets its three.
  // Writing and reading both follow this order, so another order would put the numbers of seals
  // already kept into the wrong sums.
  if constexpr (requires { seal.records; }) {
    return std::array{&seal.records, &seal.items, &seal.answers, &seal.settled, &seal.meta};
  } else {
    return std::array{&seal.settled, &seal.known, &seal.meta};
  }
}

template <typename Number>
bool ReadNumber(std::string_view& text, Number& number) {
  // `from_chars` skips no leading space and reports a number out of range, so a doubled space or
  // an overflowing number fails the whole seal.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return true;
}

// Each row of the table, checked against its digest, into the sum.
void SumRows(Database& db, std::string_view sql, RowSum& sum) {
  Database::Statement& rows = db.Prepared(sql);
  while (rows.Step()) {
    CheckRow(rows.Text(0), rows.Text(1), rows.Int(2));
    // The sum is unsigned and wraps: digests -1 and 3 give a count of 2 and a sum of 2.
    sum.Add(rows.Int(2));
  }
}

template <typename Sealed>
std::string TextOf(const Sealed& seal) {
  std::string text;
  for (const RowSum* sum : SumsOf(seal)) {
    if (!text.empty()) text += ' ';
    text += Format("{0} {1}", sum->count, std::to_string(sum->sum));
  }
  return text;
}

template <typename Sealed>
std::optional<Sealed> ReadText(std::string_view text) {
  Sealed seal;
  for (RowSum* sum : SumsOf(seal)) {
    if (!ReadNumber(text, sum->count) || !ReadNumber(text, sum->sum)) return std::nullopt;
  }
  // Numbers left over mean another layout: the ten numbers of a `Seal` leave four after a
  // `BookSeal` has taken its six.
  if (!text.empty()) return std::nullopt;
  return seal;
}

// Every row of `meta` into the rows' sum but the seal's own, which is what the file keeps.
template <typename Sealed>
void ReadMeta(Database& db, SealedRowsOf<Sealed>& read) {
  Database::Statement& meta = db.Prepared("SELECT name, body, digest FROM meta");
  while (meta.Step()) {
    CheckRow(meta.Text(0), meta.Text(1), meta.Int(2));
    // The seal's body holds the sum of `meta`, so counting its own row would change the very sum
    // that it states.
    if (meta.Text(0) != kSealName) {
      read.rows.meta.Add(meta.Int(2));
      continue;
    }
    // Null from `ReadText` throws here, so an empty `kept` afterwards can only mean that there was
    // no seal row.
    read.kept = ReadText<Sealed>(meta.Text(1));
    if (!read.kept) throw Damaged("its seal does not read");
  }
}

template <typename Sealed>
void Compare(const SealedRowsOf<Sealed>& read, const std::optional<Sealed>& expected) {
  // Its rows cannot be told from rows that another program deleted a row of, and the seal with it.
  if (!read.kept && read.isOfSealedVersion) throw Damaged("it is of the version that keeps a seal, and keeps none");
  if (read.kept && *read.kept != read.rows) {
    throw Damaged(
        Format("its rows ({0}) are not those that it was sealed with ({1})", read.rows.Text(), read.kept->Text()));
  }
  // Catches a file whose rows and seal agree with each other but are not what the caller last
  // wrote, such as an older copy put in its place.
  if (expected && *expected != read.rows) {
    throw Damaged(Format("its rows ({0}) are not those last written ({1})", read.rows.Text(), expected->Text()));
  }
}

void Put(Database& db, const std::string& text) {
  db.Prepared(kPutSeal).Bind(1, kSealName).Bind(2, text).Bind(3, RowDigest(kSealName, text)).Run();
}

}  // namespace

std::string Seal::Text() const { return TextOf(*this); }
std::string BookSeal::Text() const { return TextOf(*this); }

std::optional<Seal> SealIn(std::string_view text) { return ReadText<Seal>(text); }

bool IsOfSealedVersion(Database& db) { return db.Pragma("user_version") >= kSealedVersion; }

bool KeepsSeal(Database& db) {
  // SQLite refuses to prepare a query on a table that does not exist, so the schema is asked for
  // `meta` before `meta` is asked for the seal.
  Database::Statement& meta = db.Prepared("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
  const bool hasMeta = meta.Step();
  if (hasMeta) meta.Run();
  if (!hasMeta) return false;
  Database::Statement& seal = db.Prepared("SELECT 1 FROM meta WHERE name = ?1");
  const bool isThere = seal.Bind(1, kSealName).Step();
  if (isThere) seal.Run();
  return isThere;
}

std::int64_t SettledTerm(std::string_view orderId, std::int64_t digest) {
  // The digest goes in as its raw bytes, in the machine's own byte order. If two orders with
  // digests 5 and 7 swapped ids, a plain sum would stay 12, while these terms change.
  return RowDigest(orderId, std::string_view(reinterpret_cast<const char*>(&digest), sizeof digest));
}

std::int64_t KnownTerm(std::string_view account) { return RowDigest("known", account); }

SealedRows ReadSeal(Database& db) {
  SealedRows read;
  read.isOfSealedVersion = IsOfSealedVersion(db);
  Database::Statement& records = db.Prepared("SELECT name, body, digest FROM record");
  while (records.Step()) {
    CheckRow(records.Text(0), records.Text(1), records.Int(2));
    // A record whose name `KindOfRow` does not recognise skips the shape check, but still has its
    // digest checked and counted.
    if (KindOfRow(records.Text(0))) CheckShape(records.Text(0), records.Text(1));
    read.rows.records.Add(records.Int(2));
  }
  Database::Statement& items = db.Prepared("SELECT list, seq, body, digest FROM item");
  while (items.Step()) {
    // An item is checked under a key built from its list and place, so both count as part of what
    // its digest covers.
    const std::string key = ItemKey(items.Text(0), items.Int(1));
    CheckRow(key, items.Text(2), items.Int(3));
    CheckShape(key, items.Text(2));
    read.rows.items.Add(items.Int(3));
  }
  Database::Statement& answers = db.Prepared("SELECT seq, body, digest FROM answer");
  while (answers.Step()) {
    CheckRow(AnswerKey(answers.Int(0)), answers.Text(1), answers.Int(2));
    read.rows.answers.Add(answers.Int(2));
  }
  SumRows(db, "SELECT order_id, body, digest FROM settled", read.rows.settled);
  ReadMeta(db, read);
  return read;
}

SealedBook ReadBookSeal(Database& db) {
  SealedBook read;
  read.isOfSealedVersion = IsOfSealedVersion(db);
  Database::Statement& settled = db.Prepared("SELECT order_id, account, body, digest FROM settled");
  while (settled.Step()) {
    // The book checks an order under its account, not its id, which is why the id enters through
    // `SettledTerm` on the next line.
    CheckRow(settled.Text(1), settled.Text(2), settled.Int(3));
    read.rows.settled.Add(SettledTerm(settled.Text(0), settled.Int(3)));
  }
  Database::Statement& known = db.Prepared("SELECT account FROM known");
  while (known.Step()) read.rows.known.Add(KnownTerm(known.Text(0)));
  ReadMeta(db, read);
  return read;
}

void CompareSeal(const SealedRows& read, const std::optional<Seal>& expected) { Compare(read, expected); }
void CompareSeal(const SealedBook& read, const std::optional<BookSeal>& expected) { Compare(read, expected); }

// `seal.meta` must leave out the seal's own row, as `ReadMeta` does, or the next comparison fails.
void PutSeal(Database& db, const Seal& seal) { Put(db, seal.Text()); }
void PutSeal(Database& db, const BookSeal& seal) { Put(db, seal.Text()); }

}  // namespace kest::server
