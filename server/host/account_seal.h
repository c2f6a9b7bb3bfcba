#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kest::server {

class Database;

// A count of rows and a sum of their digests, whatever their order: a row missing, added or changed makes another.
struct RowSum {
  std::int64_t count = 0;
  std::uint64_t sum = 0;

  void Add(std::int64_t digest) {
    ++count;
    sum += static_cast<std::uint64_t>(digest);
  }
  void Remove(std::int64_t digest) {
    --count;
    sum -= static_cast<std::uint64_t>(digest);
  }
  bool operator==(const RowSum&) const = default;
};

// What the store last wrote into an account's file, table by table, kept in its `meta` under `kSealName` in the
// transaction of every change. A digest checks its own row; only the seal tells that a row went, or came from
// elsewhere with a digest made for it.
struct Seal {
  RowSum records;
  RowSum items;
  RowSum answers;
  RowSum settled;
  // Every row of `meta` but the seal's own.
  RowSum meta;

  bool operator==(const Seal&) const = default;
  std::string Text() const;
};

constexpr std::string_view kSealName = "seal";

// Null where the text is not one that `Seal::Text` writes.
std::optional<Seal> SealIn(std::string_view text);

// The rows of a file as they are, each checked against its digest and, for a record's, as one, beside the seal that it
// keeps, if any.
struct SealedRows {
  Seal rows;
  std::optional<Seal> kept;
};
SealedRows ReadSeal(Database& db);
// Throws Damaged where the file keeps a seal that its rows are not, or where they are not `expected`.
void CompareSeal(const SealedRows& read, const std::optional<Seal>& expected = std::nullopt);

// Written in the transaction that made the rows so.
void PutSeal(Database& db, const Seal& seal);

}  // namespace kest::server
