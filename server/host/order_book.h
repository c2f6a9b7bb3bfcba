#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "server/host/account_seal.h"
#include "server/host/database.h"

namespace kest::server {

struct SettledOrder;

// What the order book could not do, even once mended: its own trouble, never an account's damage. It keeps what kept
// it, so that a purchase refused says so: a full disk, a newer server's book, or else the machine's trouble.
class BookError : public IoError {
 public:
  BookError(const std::string& what, Failure failure)
      : IoError(what), failure(failure == Failure::Damage ? Failure::Trouble : failure) {}

  Failure failure;
};

// The orders that the store settled, by account, apart from the accounts, so that one damaged file cannot lose both;
// and every account that was ever made, so that one gone with its backup is told. It answers for itself as an account
// does: checked as it opens, backed up, and, damaged, put aside and restored from its backup or begun anew; each
// account's opening gives it back the orders that the account holds. What fails throws BookError.
class OrderBook {
 public:
  // Opened as it is first needed, so that trouble with it stops only what needs it. Its backups go into the folder
  // `backups`, which is its own, and a damaged book into `damaged`.
  OrderBook(std::filesystem::path file, std::filesystem::path backups, std::filesystem::path damaged);
  ~OrderBook();

  void Settle(const std::string& key, const SettledOrder& order);
  // Those that fail their digests, or that no order reads from, are left out, and logged.
  std::vector<SettledOrder> OrdersOf(const std::string& key);
  bool Knows(const std::string& key);
  void Know(const std::vector<std::string>& keys);
  // A copy, checked, in place of the last backup, which becomes the one before.
  void BackUp();
  // Whether it was mended or heard of an order since it was opened.
  bool IsBackupDue();

 private:
  void Use(const std::function<void(Database&)>& work);
  Database& Db();
  void Mend(const std::exception& damage);
  void Sealed(Database& db, const std::function<void(BookSeal&)>& change);
  void SealFirst(Database& db, bool isNew);
  void Reshape(const std::string& difference);
  void PutInPlace();
  void FinishSteps();
  void PutAside();

  const std::filesystem::path file_;
  const std::filesystem::path backup_;
  const std::filesystem::path damaged_;
  // Accounts that write at once share it.
  std::mutex mutex_;
  std::unique_ptr<Database> db_;
  bool isWritten_ = false;
  // What it holds as last written, and whether that is written yet, with the book stamped as this server's.
  BookSeal seal_;
  bool isSealed_ = true;
};

}  // namespace kest::server
