#include "server/host/database_pool.h"

#include <sys/resource.h>

#include <algorithm>

namespace kest::server {
namespace {

// Each database that is open holds three files, itself, its log and its index, and a fourth once the store's own thread
// has read it beside: SQLite keeps that one open until the last connection to the file closes.
constexpr std::size_t kFilesOfADatabase = 4;
// What the sockets, the order book and the logs hold besides.
constexpr std::size_t kFilesBeside = 256;
constexpr std::size_t kFewestOpen = 16;
// Each open database keeps a cache of its pages, so memory bounds them too.
constexpr std::size_t kMostOpen = 4096;
// Of those, what a backup holds open: the account through a connection of its own, and its draft.
constexpr std::size_t kBackupDatabases = 2;

std::size_t AllowedOpen() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMostOpen;
  const std::size_t room = files.rlim_cur > kFilesBeside ? (files.rlim_cur - kFilesBeside) / kFilesOfADatabase : 0;
  return std::clamp(room, kFewestOpen, kMostOpen);
}

}  // namespace

DatabasePool::DatabasePool() : bound_(AllowedOpen()) {}

void DatabasePool::Use(const std::string& key, const Close& close) {
  if (const auto place = places_.find(key); place != places_.end()) {
    open_.splice(open_.begin(), open_, place->second);
  } else {
    places_.emplace(key, open_.insert(open_.begin(), key));
  }
  for (auto last = open_.end(); open_.size() > bound_ - kBackupDatabases && last != open_.begin();) {
    --last;
    // The one used is about to be, and close keeps those written meanwhile.
    if (*last == key || !close(*last)) continue;
    places_.erase(*last);
    last = open_.erase(last);
  }
}

}  // namespace kest::server
