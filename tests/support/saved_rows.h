#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kest::test {

// Every row that a data folder's accounts hold, by the database's name, its table and the row's key, with its bytes.
using SavedRows = std::map<std::string, std::string>;
SavedRows ReadSavedRows(const std::filesystem::path& accounts);
// The same of a folder of backups, which nothing changes while they are read and which must keep nothing beside them.
SavedRows ReadBackedUpRows(const std::filesystem::path& backups);
// Of the rows in `after`, those that differ from `before` or are new.
SavedRows ChangedRows(const SavedRows& before, const SavedRows& after);
// The bytes of all the rows.
std::size_t BytesOf(const SavedRows& rows);

}  // namespace kest::test
