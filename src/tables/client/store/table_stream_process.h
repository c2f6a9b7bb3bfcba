#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/async/task.h"

namespace kest {

// One exchange that makes the stored tables current: the server confirms them, or sends them all.
class KeTableStreamProcess {
 public:
  // Takes the entry meta's entry URL.
  explicit KeTableStreamProcess(std::string_view entryUrl) : _url(GetMetaSyncURL(entryUrl)) {}

  // "/metasync/sync" takes the place of the last segment of the path.
  static std::string GetMetaSyncURL(std::string_view entryUrl);

  // True when the store is complete and current. It neither throws nor retries, and may outlive this object.
  // `forceDownload` asks for the tables whatever is stored, and empties the store once they have arrived.
  Task<bool> RunAsync(bool forceDownload) const;

  std::size_t MaxBodySize = 128 << 20;
  // For everything that comes out of the bundle, the inner archives included.
  std::size_t MaxUnpackedSize = 1 << 30;

 private:
  std::string _url;
};

}  // namespace kest
