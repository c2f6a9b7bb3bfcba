#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kest::server {

// Which databases are open, the last used first, so that those idle longest are closed beyond as many as the limit of
// open files allows, as it is when the pool is made; so a thousand accounts run under an ordinary limit of 1,024 files.
// What a request opens outside the pool, before its database takes a place there, waits for room of its own, so that
// however many players come at once the files never run out.
class DatabasePool {
 public:
  // Takes the database of the key out of use, to be closed, and gives true; or gives false for one in use, which stays
  // open.
  using Close = std::function<bool(const std::string& key)>;

  // What the soft limit of open files allows; throws IoError, with the figures, where the hard one, to which the soft
  // may be raised, is too low to serve.
  DatabasePool();
  // As so many files are allowed now, and at most.
  DatabasePool(std::size_t files, std::size_t hardLimit);

  // The key's database is open and about to be used; those idle longest beyond the bound are offered to `close`.
  void Use(const std::string& key, const Close& close);

  // Room for the databases of one opening, a change's of an account closed while idle or a new account's with its
  // checks and first backup, until its own has a place in the pool; waits while all of it is taken. Taken without the
  // game's lock, which another opening may be waiting for.
  class Opening {
   public:
    explicit Opening(DatabasePool& pool);
    ~Opening();
    Opening(const Opening&) = delete;

   private:
    DatabasePool& pool_;
  };

  // How many accounts' databases are kept open, beside those that a backup holds, and how many openings may be under
  // way at once.
  std::size_t KeptOpen() const;
  std::size_t Openings() const { return openings_; }

 private:
  struct Share {
    std::size_t openings;
    std::size_t bound;
  };
  static Share ShareOf(std::size_t files, std::size_t hardLimit);
  explicit DatabasePool(Share share);

  const std::size_t openings_;
  const std::size_t bound_;
  std::list<std::string> open_;
  // Each key's place in the list, as a search of a thousand would be most of a change's work.
  std::unordered_map<std::string, std::list<std::string>::iterator> places_;
  std::mutex openingMutex_;
  std::condition_variable openingEnded_;
  std::size_t opening_ = 0;
};

}  // namespace kest::server
