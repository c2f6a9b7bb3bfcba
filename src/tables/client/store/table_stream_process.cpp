#include "tables/client/store/table_stream_process.h"

#include "core/config/config.h"
#include "core/debug.h"
#include "engine/async/worker.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/io/zip.h"
#include "engine/records/codec.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/core/account.h"
#include "protocol/core/result.h"
#include "tables/client/store/table_stream.h"
#include "tables/client/store/table_stream_version.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDownloadFileName = "tmpTable.zip";

// Even an empty file takes room.
constexpr std::uintmax_t kFileCost = 4096;

std::uintmax_t OnDisk(std::uintmax_t bytes) {
  return std::max<std::uintmax_t>(1, (bytes + kFileCost - 1) / kFileCost) * kFileCost;
}

// The Base64 of the table padded to whole cipher blocks.
std::uintmax_t EncryptedSize(std::uintmax_t bytes) {
  constexpr std::uintmax_t kBlock = 16;
  const std::uintmax_t padded = (bytes / kBlock + 1) * kBlock;
  return (padded + 2) / 3 * 4;
}

// What a stored file of that name gives back when it is replaced.
std::uintmax_t StoredSize(std::string_view name) {
  if (!IsSafeRelativePath(name) || Contains(name, "/")) return 0;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(KeTableStreamWriter::GetPath(name), error);
  return error ? 0 : OnDisk(size);
}

// The most room that storing the bundle takes at once, read off the archives' directories. The bundle and all that it
// unpacks to stay in the temporary folder until the last stored copy is written; the index comes after the temporary
// folder is emptied, into the room that gave back. Each file replaced gives its room back once its copy is in, so
// only the largest of them is still there at the peak.
std::uintmax_t RoomToStore(std::string_view bundle, const std::string& password, std::size_t maxUnpackedSize) {
  const ZipReader outer = ZipReader::FromMemory(std::string(bundle), password);
  std::uintmax_t unpacked = 0;
  std::uintmax_t needed = OnDisk(bundle.size());
  std::uintmax_t replaced = 0;
  std::uintmax_t largestReplaced = 0;
  const auto store = [&](std::string_view name, std::uintmax_t copy) {
    needed += OnDisk(copy);
    const std::uintmax_t old = StoredSize(name);
    replaced += old;
    largestReplaced = std::max(largestReplaced, old);
  };
  const auto unpack = [&](std::uintmax_t size) {
    unpacked += size;
    if (unpacked > maxUnpackedSize) throw IoError("the table bundle unpacks to too much");
    needed += OnDisk(size);
  };

  for (const std::string& name : outer.Names()) {
    unpack(outer.DeclaredSize(name));
    if (name == KeTableStreamVersion::kBundleInfoFileName) store(name, outer.DeclaredSize(name));
    if (!Contains(name, ".zip")) continue;
    try {
      const ZipReader inner =
          ZipReader::FromMemory(outer.Read(name, std::min(maxUnpackedSize, ZipReader::kDefaultMaxSize)));
      for (const std::string& table : inner.Names()) {
        unpack(inner.DeclaredSize(table));
        store(table, EncryptedSize(inner.DeclaredSize(table)));
      }
    } catch (const IoError&) {
      // The unpacking fails on it as well, and says why.
    }
  }
  return needed - std::min(needed, replaced - largestReplaced);
}

// Unpacks the archives that lie in a folder into that folder, within one allowance for them all.
class MetaZipHelper {
 public:
  struct Pass {
    List<std::string> ResultFiles;
    bool succeeded = true;
  };

  MetaZipHelper(fs::path folder, std::size_t allowance) : m_folder(std::move(folder)), m_allowance(allowance) {}

  // An entry that fails does not stop the pass; an archive that does not open throws.
  Pass UnZip(const List<std::string>& zipNames, const std::string& password) {
    Pass pass;
    for (const std::string& zipName : zipNames) {
      if (!Contains(zipName, ".zip")) continue;
      const ZipReader zip = ZipReader::FromFile(m_folder / zipName, password);
      for (const std::string& name : zip.Names()) {
        if (m_allowance < kFileCost) throw IoError("the table bundle unpacks to too much");
        m_allowance -= kFileCost;
        if (Extract(zip, name)) {
          pass.ResultFiles.push_back(name);
        } else {
          pass.succeeded = false;
        }
      }
    }
    return pass;
  }

 private:
  bool Extract(const ZipReader& zip, const std::string& name) {
    try {
      if (!IsSafeRelativePath(name)) throw IoError(name + " leads outside the folder");
      const std::string bytes = zip.Read(name, std::min(m_allowance, ZipReader::kDefaultMaxSize));
      m_allowance -= bytes.size();
      WriteFile(m_folder / name, bytes);
      return true;
    } catch (const IoError& error) {
      KeDebug::LogWarning(error.what());
      return false;
    }
  }

  fs::path m_folder;
  std::size_t m_allowance;
};

void CopyBundleInfo(const fs::path& folder) {
  constexpr std::string_view kName = KeTableStreamVersion::kBundleInfoFileName;
  KeTableStreamWriter::Write(kName, KeTableStreamReader::ReadText(folder / kName), false);
}

void CopyAndEncriptJson(const fs::path& folder, const List<std::string>& names) {
  for (const std::string& name : names) KeTableStreamWriter::Write(name, ReadTextFile(folder / name), true);
}

// The bundle is a zip with a password, which holds the bundle info and plain zips of table files.
bool StoreBundle(std::string_view bundle, bool emptyStore, std::size_t maxUnpackedSize) {
  const fs::path folder = KeTableStreamWriter::GetTempPath();
  const std::string& password = KeConfigManager::Current().TableZipPassword;
  // What an earlier attempt left is cleared first, so that the room it took counts as free.
  KeTableStreamWriter::DeleteFiles(emptyStore ? KeTableStreamWriter::GetPath() : folder);
  RequireRoom(folder, RoomToStore(bundle, password, maxUnpackedSize));
  WriteFile(folder / kDownloadFileName, bundle);

  MetaZipHelper helper(folder, maxUnpackedSize);
  const MetaZipHelper::Pass outer = helper.UnZip({kDownloadFileName}, password);
  if (!outer.succeeded) return false;
  const MetaZipHelper::Pass inner = helper.UnZip(outer.ResultFiles, "");
  CopyBundleInfo(folder);
  CopyAndEncriptJson(folder, inner.ResultFiles);
  KeTableStreamWriter::DeleteFiles(folder);
  return inner.succeeded;
}

std::string CreateRequestMessage(bool forceDownload) {
  return records::Encode(
      MetaSyncReq{.bundle_info = forceDownload ? "{}" : KeTableStreamVersion::Instance().GetBundleInfoJson()});
}

Task<bool> UnzipAsync(std::string bundle, bool emptyStore, std::size_t maxUnpackedSize) {
  const bool stored = co_await RunOnWorker([bundle = std::move(bundle), emptyStore, maxUnpackedSize] {
    return StoreBundle(bundle, emptyStore, maxUnpackedSize);
  });
  if (stored) co_await KeTableStreamVersion::Instance().CreateMetaInfoAsync();
  co_return stored;
}

}  // namespace

std::string KeTableStreamProcess::GetMetaSyncURL(std::string_view entryUrl) {
  constexpr std::string_view kSchemeEnd = "://";
  std::string url = TrimEnd(entryUrl, "/");
  const std::size_t scheme = url.find(kSchemeEnd);
  const std::size_t host = scheme == std::string::npos ? 0 : scheme + kSchemeEnd.size();
  if (url.find('/', host) != std::string::npos) url.resize(url.rfind('/'));
  return url + "/metasync/sync";
}

Task<bool> KeTableStreamProcess::RunAsync(bool forceDownload) const {
  const std::size_t maxUnpackedSize = MaxUnpackedSize;
  try {
    HttpResponse response = co_await SendHttp({.url = _url,
                                               .method = "POST",
                                               .headers = {{"Content-Type", "application/json"}},
                                               .body = CreateRequestMessage(forceDownload),
                                               .maxBodySize = MaxBodySize});
    KeTableStreamVersion::Instance().SetVersion(response.Header("Kest-Meta-Bundle-Version").value_or(""));
    const std::string resultText = response.Header("Kest-Result").value_or("");
    if (response.IsError()) {
      KeDebug::LogError(Format("table meta download error:({0}), result:({1})", response.Error(), resultText));
      co_return false;
    }

    const std::optional<KTResult> result = ParseEnumOrNumber<KTResult>(resultText);
    if (result == KTResult::KTR_ALREADY_LATEST_META_BUNDLE) {
      co_return co_await KeTableStreamVersion::Instance().VerifyLocalJsonAsync();
    }
    if (result != KTResult::KTR_SUCCESS || response.body.empty()) co_return false;
    co_return co_await UnzipAsync(std::move(response.body), forceDownload, maxUnpackedSize);
  } catch (const NoRoom&) {
    // Trying again frees nothing.
    throw;
  } catch (const std::exception& error) {
    KeDebug::LogWarning(Format("Retry Meta Table download! : {0}", error.what()));
    co_return false;
  }
}

}  // namespace kest
