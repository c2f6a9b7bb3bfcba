#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>

namespace kest::server {

// Which databases are open, the last used first, so that those idle longest are closed and a thousand accounts run
// under an ordinary limit of 1,024 files.
class DatabasePool {
 public:
  // Closes the database of the key and gives true, or gives false for one in use, which stays open.
  using Close = std::function<bool(const std::string& key)>;

  // The key's database is open and about to be used; those idle longest beyond the bound are offered to `close`.
  void Use(const std::string& key, const Close& close);

 private:
  std::list<std::string> open_;
};

}  // namespace kest::server
