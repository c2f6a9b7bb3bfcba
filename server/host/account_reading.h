#pragma once

#include <filesystem>
#include <vector>

#include "server/host/account_rows.h"

namespace kest::server {

// Reads the whole account and checks each row, or throws, leaving the file as it was. Gives the answers that it keeps.
std::vector<JournalledAnswer> OpenAccount(const std::filesystem::path& file, Kept& kept);
// Checks the file as `OpenAccount` does, every row against its digest and the whole against its seal, but reads of her
// records only the rows that a list of servers reads, so that a start holds nothing else of an account that nobody
// logs into, and the answers that it keeps, which it gives. Leaves `misshapen` said and the rest unread where the file
// is not of the form; throws as `OpenAccount`.
std::vector<JournalledAnswer> CheckAccount(const std::filesystem::path& file, Kept& kept);
// The answers that the account keeps, each row checked.
std::vector<JournalledAnswer> ReadAnswers(Kept& kept);
// The copy's pages, and each of its rows against its digest, as an opening checks them, but without putting the account
// together, so that a backup of a large account holds none of it. Gives the count of changes that the copy holds.
std::int64_t CheckedCopy(const std::filesystem::path& file);
// Whether the texts read back are those written, record by record, whatever the order of their fields.
bool ReadsAs(const SavedAccount::Texts& read, const SavedAccount::Texts& written);

}  // namespace kest::server
