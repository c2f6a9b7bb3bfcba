#pragma once

#include <filesystem>
#include <vector>

#include "server/host/account_rows.h"

namespace kest::server {

// Reads the whole account and checks each row, or throws, leaving the file as it was. Gives the answers that it keeps.
std::vector<JournalledAnswer> OpenAccount(const std::filesystem::path& file, Kept& kept);
// The copy's pages, and each of its rows against its digest, as an opening checks them, but without putting the account
// together, so that a backup of a large account holds none of it. Gives the count of changes that the copy holds.
std::int64_t CheckedCopy(const std::filesystem::path& file);
// Whether the texts read back are those written, record by record, whatever the order of their fields.
bool ReadsAs(const SavedAccount::Texts& read, const SavedAccount::Texts& written);

}  // namespace kest::server
