#pragma once

#include <string>
#include <string_view>

namespace kest {

namespace json {
class Value;
}

// Where this build's servers are: the sections of the entry meta file that match it, laid over each other.
class KeEntryMeta {
 public:
  // Reads a downloaded file and resolves its URLs. Throws KeSystemResultException with EntryMeta_Exception.
  static KeEntryMeta Parse(std::string_view text);

  // Takes the fields that the section names.
  KeEntryMeta& FromJson(const json::Value& section);
  // Evaluates the two ordinary URLs as expressions.
  void Resolve();

  // Whether this build is under store review, which sends it to the R servers.
  bool IsIosReview() const;
  const std::string& GetEntryUrl() const { return IsIosReview() ? REntryUrl : EntryUrl; }
  const std::string& GetAssetUrl() const { return IsIosReview() ? RAssetUrl : AssetUrl; }
  int GetServerCode() const { return IsIosReview() ? RServerCode : ServerCode; }

  int Order = 0;
  std::string AssetUrl;
  std::string EntryUrl;
  int ServerCode = 0;
  // The first client revision under review; 0 for none.
  int Revision = 0;
  int RServerCode = 0;
  std::string REntryUrl;
  std::string RAssetUrl;
};

}  // namespace kest
