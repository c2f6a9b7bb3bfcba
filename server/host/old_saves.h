#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/call.h"
#include "server/host/given_answers.h"

// Saves from before the accounts had databases: NAME.json, its copy NAME.json.bak, the journal NAME.log and its marks
// NAME.marks, and the answers kept apart. They are read once, as they always were, to be taken into a database.
namespace kest::server {

struct OldSave {
  SavedAccount::Texts texts;
  // Those on the journal's lines.
  std::vector<JournalledAnswer> answers;
};

// Gives saves under the names that files once had their new names.
void RenameOldSaves(const std::filesystem::path& folder);
// The accounts that the folder holds saves of.
std::set<std::string> OldSaveKeys(const std::filesystem::path& folder);
// The account as its last readable change left it, from its copy if the file fails; what a damaged journal lost is in
// its LostChanges. Null when neither can be read.
std::optional<OldSave> ReadOldSave(const std::filesystem::path& folder, const std::string& key);
// The answers of a file that kept them apart from the journal.
std::vector<JournalledAnswer> ReadOldAnswers(const std::filesystem::path& file);

}  // namespace kest::server
