#include "server/host/account_seal.h"

#include <array>
#include <charconv>

#include "engine/text/format.h"
#include "server/host/account_rows.h"
#include "server/host/database.h"

namespace kest::server {
namespace {

constexpr std::string_view kPutSeal = "INSERT OR REPLACE INTO meta(name, body, digest) VALUES(?1, ?2, ?3)";

template <typename Sealed>
auto SumsOf(Sealed& seal) {
  return std::array{&seal.records, &seal.items, &seal.answers, &seal.settled, &seal.meta};
}

template <typename Number>
bool ReadNumber(std::string_view& text, Number& number) {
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
    sum.Add(rows.Int(2));
  }
}

}  // namespace

std::string Seal::Text() const {
  std::string text;
  for (const RowSum* sum : SumsOf(*this)) {
    if (!text.empty()) text += ' ';
    text += Format("{0} {1}", sum->count, std::to_string(sum->sum));
  }
  return text;
}

std::optional<Seal> SealIn(std::string_view text) {
  Seal seal;
  for (RowSum* sum : SumsOf(seal)) {
    if (!ReadNumber(text, sum->count) || !ReadNumber(text, sum->sum)) return std::nullopt;
  }
  if (!text.empty()) return std::nullopt;
  return seal;
}

SealedRows ReadSeal(Database& db) {
  SealedRows read;
  Database::Statement& records = db.Prepared("SELECT name, body, digest FROM record");
  while (records.Step()) {
    CheckRow(records.Text(0), records.Text(1), records.Int(2));
    if (KindOfRow(records.Text(0))) CheckShape(records.Text(0), records.Text(1));
    read.rows.records.Add(records.Int(2));
  }
  Database::Statement& items = db.Prepared("SELECT list, seq, body, digest FROM item");
  while (items.Step()) {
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
  Database::Statement& meta = db.Prepared("SELECT name, body, digest FROM meta");
  while (meta.Step()) {
    CheckRow(meta.Text(0), meta.Text(1), meta.Int(2));
    if (meta.Text(0) != kSealName) {
      read.rows.meta.Add(meta.Int(2));
      continue;
    }
    read.kept = SealIn(meta.Text(1));
    if (!read.kept) throw Damaged("its seal does not read");
  }
  return read;
}

void CompareSeal(const SealedRows& read, const std::optional<Seal>& expected) {
  if (read.kept && *read.kept != read.rows) {
    throw Damaged(
        Format("its rows ({0}) are not those that it was sealed with ({1})", read.rows.Text(), read.kept->Text()));
  }
  if (expected && *expected != read.rows) {
    throw Damaged(Format("its rows ({0}) are not those last written ({1})", read.rows.Text(), expected->Text()));
  }
}

void PutSeal(Database& db, const Seal& seal) {
  const std::string text = seal.Text();
  db.Prepared(kPutSeal).Bind(1, kSealName).Bind(2, text).Bind(3, RowDigest(kSealName, text)).Run();
}

}  // namespace kest::server
