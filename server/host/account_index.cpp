/*
 * Owns the accounts by key and lets the pool choose which idle databases are handed back to be
 * closed.
 */
#include "server/host/account_index.h"

#include "server/host/account_rows.h"
#include "server/host/database.h"

namespace kest::server {

// Defined here because the header only forward-declares what the map's pointers must destroy.
AccountIndex::AccountIndex() = default;
AccountIndex::~AccountIndex() = default;

KeptAccount* AccountIndex::Find(const std::string& key) const {
  const auto found = accounts_.find(key);
  return found == accounts_.end() ? nullptr : found->second.get();
}

KeptAccount& AccountIndex::At(const std::string& key) const { return *accounts_.at(key); }

// An account already under the key is destroyed, so references to it dangle.
KeptAccount& AccountIndex::Keep(const std::string& key, std::unique_ptr<KeptAccount> kept) {
  return *(accounts_[key] = std::move(kept));
}

void AccountIndex::Forget(const std::string& key) { accounts_.erase(key); }

std::vector<std::unique_ptr<Database>> AccountIndex::Use(const std::string& key) {
  std::vector<std::unique_ptr<Database>> idle;
  pool_.Use(key, [&](const std::string& other) {
    KeptAccount& kept = At(other);
    // Those written beside the one used are in use.
    if (kept.writing > 0) return false;
    // Moved out unclosed; an account with none open still answers true.
    if (kept.db) idle.push_back(std::move(kept.db));
    return true;
  });
  return idle;
}

}  // namespace kest::server
