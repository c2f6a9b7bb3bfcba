#pragma once

#include <filesystem>

namespace kest::server {

struct FileForm;

// Writes into `draft` a database of the form, stamped as it, holding every row of `from` as read by the names of the
// form's tables and columns, whatever types and constraints `from` gives them; sealed, so that it is whole in its file
// alone. `from` is read as it is and left so. Where it lacks a table or column of the form, or its rows break a
// constraint of the form, the error says so, which is damage.
void WriteRowsAnew(const std::filesystem::path& from, const std::filesystem::path& draft, const FileForm& form);

}  // namespace kest::server
