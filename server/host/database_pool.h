#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace kest::server {

// Which databases are open, the last used first, so that those idle longest are closed beyond as many as the limit of
// open files allows, as it is when the pool is made; so a thousand accounts run under an ordinary limit of 1,024 files.
class DatabasePool {
 public:
  // Takes the database of the key out of use, to be closed, and gives true; or gives false for one in use, which stays
  // open.
  using Close = std::function<bool(const std::string& key)>;

  DatabasePool();

  // The key's database is open and about to be used; those idle longest beyond the bound are offered to `close`.
  void Use(const std::string& key, const Close& close);

 private:
  const std::size_t bound_;
  std::list<std::string> open_;
  // Each key's place in the list, as a search of a thousand would be most of a change's work.
  std::unordered_map<std::string, std::list<std::string>::iterator> places_;
};

}  // namespace kest::server
