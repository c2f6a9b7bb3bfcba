#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/host/database_pool.h"

namespace kest::server {

class Database;
struct KeptAccount;

// The accounts that the store keeps, by key, and which of their databases stay open: the one used goes first, and those
// idle longest beyond the pool's bound are taken from their accounts, whose next change opens its own.
class AccountIndex {
 public:
  AccountIndex();
  ~AccountIndex();
  AccountIndex(const AccountIndex&) = delete;

  // Null when there is none.
  KeptAccount* Find(const std::string& key) const;
  KeptAccount& At(const std::string& key) const;
  bool Contains(const std::string& key) const { return accounts_.contains(key); }
  KeptAccount& Keep(const std::string& key, std::unique_ptr<KeptAccount> kept);
  void Forget(const std::string& key);
  const std::map<std::string, std::unique_ptr<KeptAccount>, std::less<>>& All() const { return accounts_; }

  // The key's database is used now. Gives those taken from the accounts idle longest, to be closed where the caller
  // chooses; one being written stays open.
  std::vector<std::unique_ptr<Database>> Use(const std::string& key);
  // Room for an opening, until the database opened has its place.
  DatabasePool& Pool() { return pool_; }

 private:
  std::map<std::string, std::unique_ptr<KeptAccount>, std::less<>> accounts_;
  DatabasePool pool_;
};

}  // namespace kest::server
