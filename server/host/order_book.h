#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kest::server {

class Database;
struct SettledOrder;

// The orders that the store settled, by account, apart from the accounts, so that one damaged file cannot lose both;
// and every account that was ever made, so that one gone with its backup is told.
class OrderBook {
 public:
  // Opened as it is first needed, so that trouble with it stops only what needs it.
  explicit OrderBook(std::filesystem::path file);
  ~OrderBook();

  void Settle(const std::string& key, const SettledOrder& order);
  // Those that fail their digests are left out, and logged.
  std::vector<SettledOrder> OrdersOf(const std::string& key);
  bool Knows(const std::string& key);
  void Know(const std::vector<std::string>& keys);

 private:
  Database& Db();

  const std::filesystem::path file_;
  // Accounts that write at once share it.
  std::mutex mutex_;
  std::unique_ptr<Database> db_;
};

}  // namespace kest::server
