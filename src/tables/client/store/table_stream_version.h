#pragma once

#include <string>
#include <string_view>

#include "core/singleton_manager.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"

namespace kest {

struct KeMetaTableJson;

// Remembers the server's version of the tables and the index of the stored ones, across soft restarts.
class KeTableStreamVersion : public KeSingletonManager<KeTableStreamVersion> {
 public:
  static constexpr std::string_view kBundleInfoFileName = "_bundleInfo.json";

  // From the last sync's answer; 0 when that had none.
  int Version() const { return _serverVersion; }
  void SetVersion(std::string_view headVer);

  // What the server said of the stored bundle, to be sent back unread; "{}" when there is nothing.
  std::string GetBundleInfoJson() const;
  bool IsEncryptFile(std::string_view fileName) const;

  // Indexes the stored files as the server's version.
  Task<> CreateMetaInfoAsync();
  // Whether the stored files are whole and of the server's version. Fails when the index itself is damaged.
  Task<bool> VerifyLocalJsonAsync();

 private:
  int _serverVersion = 0;
  Ref<KeMetaTableJson> _metaInfo;
};

}  // namespace kest
