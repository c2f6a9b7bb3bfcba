/*
 * Names the rows of an account's database, tells their kinds apart and checks them, for the code
 * that opens, changes and backs up accounts. A dot joins a record to its field, and a '#' joins a
 * list or answer to its number; the tests of a row's kind look for that same dot. A row that fails
 * a check throws `Damaged`, and `RefusalOf` turns a failure into the result that a login is
 * refused with.
 */
#include "server/host/account_rows.h"

#include <charconv>

#include "engine/base/log.h"
#include "engine/text/format.h"
#include "server/catalog.h"
#include "server/host/database.h"
#include "server/host/order_book.h"

namespace kest::server {

std::string ListName(std::string_view record, const records::FieldInfo& field) {
  return Format("{0}.{1}", record, field.Key());
}

// Without Format, as a start names each of a large account's items.
std::string ItemKey(std::string_view list, std::int64_t seq) {
  // Ample for a 64-bit number, at most 19 digits and a sign, so `to_chars` cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, seq).ptr;
  std::string key;
  key.reserve(list.size() + 1 + static_cast<std::size_t>(end - digits));
  key.append(list).append(1, '#').append(digits, end);
  return key;
}
std::string AnswerKey(std::int64_t seq) { return Format("answer#{0}", seq); }

// Digested without the row's key, so that equal bodies match whatever their list or seq.
std::uint64_t ContentOf(std::string_view body) { return static_cast<std::uint64_t>(RowDigest({}, body)); }

bool IsItemField(const records::FieldInfo& field) {
  return field.type->kind == records::TypeKind::List && field.type->list.element->kind == records::TypeKind::Record;
}

bool IsNestedField(const records::FieldInfo& field) { return field.type->kind == records::TypeKind::Record; }

bool IsNestedRow(std::string_view name) { return name.find('.') != std::string_view::npos; }

// The dot is required, so that a record whose name merely begins with the account's is not taken
// for one of its rows.
bool IsOwnRow(std::string_view name) {
  return name == Account::kInfo.name ||
         (name.starts_with(Account::kInfo.name) && name.substr(Account::kInfo.name.size()).starts_with('.'));
}

void CheckRow(std::string_view key, std::string_view body, std::int64_t digest) {
  if (RowDigest(key, body) != digest) throw Damaged(Format("the row {0} fails its digest", key));
}

const records::RecordInfo* KindOfRow(std::string_view name) {
  const std::size_t dot = name.find('.');
  // Without a dot, `substr` up to `npos` gives the whole name.
  const records::RecordInfo* record = ServerCatalog().Find(name.substr(0, dot));
  if (!record || dot == std::string_view::npos) return record;
  const records::FieldInfo* field = record->Find(name.substr(dot + 1));
  return field && IsNestedField(*field) ? field->type->record.info : nullptr;
}

void CheckShape(std::string_view name, std::string_view body) {
  // The size goes first, as `front` and `back` are undefined on an empty view. `Assembled` cuts
  // the last byte to append fields, so it must be the brace itself, with no space after it.
  if (body.size() < 2 || body.front() != '{' || body.back() != '}') {
    throw Damaged(Format("the row {0} holds no record", name));
  }
}

records::AnyRecord ReadRow(std::string_view key, std::string_view body, const records::RecordInfo& info) {
  records::AnyRecord record;
  try {
    record = records::Decode(body, info);
  } catch (const std::bad_alloc&) {
    // Caught ahead of `std::exception`, its base, or running out of memory would pass for damage.
    throw;
  } catch (const std::exception& error) {
    throw Damaged(Format("the row {0} cannot be read: {1}", key, error.what()));
  }
  if (!record) throw Damaged(Format("the row {0} holds nothing", key));
  return record;
}

KTResult RefusalOf(const std::exception& error) { return RefusalOf(FailureOf(error)); }

KTResult RefusalOf(Failure failure) {
  switch (failure) {
    case Failure::Damage: return KTResult::BadAccountData;
    case Failure::FullDisk: return KTResult::KTR_DB_EXCEPTION;
    case Failure::Newer: return KTResult::KTR_BAD_CLIENT_REVISION;
    // Leaves the switch for the general refusal below.
    case Failure::Trouble: break;
  }
  return KTResult::KTR_EXCEPTION_SHARD_MAPPER;
}

void Reached(std::string_view step) {
  if (AccountStore::onStep) AccountStore::onStep(step);
}

void RunOnDisk(const AccountStore::DiskWork& onDisk, const std::function<void()>& work) {
  if (onDisk) return onDisk(work);
  work();
}

void CloseAsItIs(std::unique_ptr<Database>& db) {
  // Must come before the reset, which closes the database. Null is accepted, as when opening
  // failed before there was one.
  if (db) db->LeaveAsItIs();
  db.reset();
}

std::optional<std::vector<SettledOrder>> BookedOrders(OrderBook& book, const std::string& key) {
  try {
    return book.OrdersOf(key);
  } catch (const BookError& error) {
    LogError(Format("[Server] the orders of {0} are not compared with the book for now: {1}", key, error.what()));
    // Not an empty list, which would say that the book has no orders for the account.
    return std::nullopt;
  }
}

}  // namespace kest::server
