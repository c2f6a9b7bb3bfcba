// Saves as the store wrote them before the databases, for the tests and the benches of their migration.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/call.h"

namespace kest::server {

// Writes saves as the store wrote them before the databases: the file and its copy, each ending in its digest, a
// journal of numbered lines, each written twice, and their marks. It seals them in its own words, apart from the
// reader's, so that a reader that drifts from the old format is found out.
class SaveFromBefore {
 public:
  SaveFromBefore(std::filesystem::path folder, std::string key);

  // The file and its copy, with the JSON of each record by its name.
  void File(const SavedAccount::Texts& records);
  // `changes` are the line's members after its number.
  void Line(std::string_view changes, std::string_view what);

 private:
  std::filesystem::path folder_;
  std::string key_;
  std::string journal_;
  std::string marks_;
  int lines_ = 0;
};

}  // namespace kest::server
