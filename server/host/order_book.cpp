#include "server/host/order_book.h"

#include "engine/base/log.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/host/database.h"
#include "server/lost_changes.h"

namespace kest::server {
namespace {

// What the book says it is, and the form of its tables that this server writes.
constexpr std::int64_t kBookApplication = 0x4B657342;  // "KesB"
constexpr std::int64_t kBookVersion = 1;

constexpr std::string_view kBookSchema = R"(
CREATE TABLE IF NOT EXISTS settled(order_id TEXT UNIQUE NOT NULL, account TEXT NOT NULL, body TEXT NOT NULL,
                                   digest INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS settled_by_account ON settled(account);
CREATE TABLE IF NOT EXISTS known(account TEXT PRIMARY KEY) WITHOUT ROWID;
)";

}  // namespace

OrderBook::OrderBook(std::filesystem::path file) : file_(std::move(file)) {}

OrderBook::~OrderBook() = default;

void OrderBook::Settle(const std::string& key, const SettledOrder& order) {
  const std::string body = records::Encode(order);
  const std::lock_guard lock(mutex_);
  Database& db = Db();
  db.Transaction([&] {
    db.Prepared("INSERT OR IGNORE INTO settled(order_id, account, body, digest) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, order.order_id)
        .Bind(2, key)
        .Bind(3, body)
        .Bind(4, RowDigest(key, body))
        .Run();
  });
}

std::vector<SettledOrder> OrderBook::OrdersOf(const std::string& key) {
  const std::lock_guard lock(mutex_);
  std::vector<SettledOrder> orders;
  Database::Statement& each = Db().Prepared("SELECT body, digest FROM settled WHERE account = ?1 ORDER BY rowid");
  for (each.Bind(1, key); each.Step();) {
    const Ref<SettledOrder> order =
        RowDigest(key, each.Text(0)) == each.Int(1) ? records::Decode<SettledOrder>(each.Text(0)) : nullptr;
    if (order) {
      orders.push_back(*order);
    } else {
      LogError(Format("[Server] the order book has a damaged order of {0}", key));
    }
  }
  return orders;
}

bool OrderBook::Knows(const std::string& key) {
  const std::lock_guard lock(mutex_);
  Database::Statement& known = Db().Prepared("SELECT 1 FROM known WHERE account = ?1");
  const bool isKnown = known.Bind(1, key).Step();
  if (isKnown) known.Run();
  return isKnown;
}

void OrderBook::Know(const std::vector<std::string>& keys) {
  const std::lock_guard lock(mutex_);
  Database& db = Db();
  db.Transaction([&] {
    for (const std::string& key : keys)
      db.Prepared("INSERT OR IGNORE INTO known(account) VALUES(?1)").Bind(1, key).Run();
  });
}

Database& OrderBook::Db() {
  if (db_) return *db_;
  auto db = std::make_unique<Database>(file_);
  CheckKind(*db, kBookApplication, kBookVersion);
  db->Execute(std::string(kBookSchema));
  if (db->Pragma("user_version") != kBookVersion) Stamp(*db, kBookApplication, kBookVersion);
  db_ = std::move(db);
  return *db_;
}

}  // namespace kest::server
