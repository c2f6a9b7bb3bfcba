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

// The store's files, accounts and the order book alike, keep a seal from this version of their header on. One that
// says it is of this version or later and keeps none is damage: only an older server's file may lack it, and that one
// is sealed once and stamped with this version in the same transaction, so that no file of ours is ever left with one
// and not the other.
constexpr std::int64_t kSealedVersion = 2;
// What a file that keeps no seal is stamped as where it is written anew, so that its opening seals it.
constexpr std::int64_t kUnsealedVersion = kSealedVersion - 1;

// Whether the file says it is of a version that keeps a seal.
bool IsOfSealedVersion(Database& db);
// Whether the file keeps a seal row in its `meta`, read or not.
bool KeepsSeal(Database& db);

// Null where the text is not one that `Seal::Text` writes.
std::optional<Seal> SealIn(std::string_view text);

// The order book's likewise, kept in its own `meta`: its orders, and the accounts that it knows, whose rows are keys
// alone and count by a digest of the key.
struct BookSeal {
  RowSum settled;
  RowSum known;
  RowSum meta;

  bool operator==(const BookSeal&) const = default;
  std::string Text() const;
};

// What a row of the book counts for in its seal. An order's counts its key too, which its digest does not hold.
std::int64_t SettledTerm(std::string_view orderId, std::int64_t digest);
std::int64_t KnownTerm(std::string_view account);

// The rows of a file as they are, each checked against its digest and, for a record's, as one, beside the seal that it
// keeps, if any, and whether its header says it must keep one.
template <typename Sealed>
struct SealedRowsOf {
  Sealed rows;
  std::optional<Sealed> kept;
  bool isOfSealedVersion = false;
};
using SealedRows = SealedRowsOf<Seal>;
using SealedBook = SealedRowsOf<BookSeal>;
SealedRows ReadSeal(Database& db);
SealedBook ReadBookSeal(Database& db);
// Throws Damaged where the file keeps a seal that its rows are not, whatever its version says, where it is of the
// sealed version and keeps none, or where its rows are not `expected`.
void CompareSeal(const SealedRows& read, const std::optional<Seal>& expected = std::nullopt);
void CompareSeal(const SealedBook& read, const std::optional<BookSeal>& expected = std::nullopt);

// Written in the transaction that made the rows so.
void PutSeal(Database& db, const Seal& seal);
void PutSeal(Database& db, const BookSeal& seal);

}  // namespace kest::server
