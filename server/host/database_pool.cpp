#include "server/host/database_pool.h"

#include <algorithm>

namespace kest::server {
namespace {

// Each database that is open holds three files, itself, its log and its index, and a fourth once the store's own thread
// has read it beside: SQLite keeps that one open until the last connection to the file closes.
constexpr std::size_t kOpenDatabases = 48;
// Of those, what a backup holds open: the account through a connection of its own, and its draft.
constexpr std::size_t kBackupDatabases = 2;

}  // namespace

void DatabasePool::Use(const std::string& key, const Close& close) {
  std::erase(open_, key);
  open_.push_front(key);
  for (auto last = open_.end(); open_.size() > kOpenDatabases - kBackupDatabases && last != open_.begin();) {
    --last;
    // The one used is about to be, and close keeps those written meanwhile.
    if (*last == key || !close(*last)) continue;
    last = open_.erase(last);
  }
}

}  // namespace kest::server
