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
  // Even an empty file takes room.
  static constexpr std::size_t kFileCost = 4096;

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
  KeTableStreamWriter::DeleteFiles(emptyStore ? KeTableStreamWriter::GetPath() : folder);
  WriteFile(folder / kDownloadFileName, bundle);

  MetaZipHelper helper(folder, maxUnpackedSize);
  const MetaZipHelper::Pass outer = helper.UnZip({kDownloadFileName}, KeConfigManager::Current().TableZipPassword);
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
    RequireRoom(KeTableStreamWriter::GetTempPath(), response.body.size());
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
