#include "assets/downloader/file_tasks.h"

#include <fstream>

#include "engine/async/worker.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest::FileDownloader {
namespace {

namespace fs = std::filesystem;
using enum DownloadErrorCode;

constexpr int kNotFound = 404;
constexpr std::string_view kUnfinishedSuffix = ".part";

Logger TaskLogger(const ProgressFileInfo& file, const DownloadRequest& req) {
  return req.Log().Tagged(file.FileName());
}

bool NoteIfStopped(ProgressFileInfo& file, const DownloadRequest& req) {
  if (req.IsStopped() && !file.IsError) file.IsCanceled = true;
  return req.IsStopped();
}

void Fail(ProgressFileInfo& file, DownloadRequest& req, DownloadErrorCode code) {
  file.IsError = true;
  req.SetError(code);
}

void Fail(ProgressFileInfo& file, DownloadRequest& req, DownloadErrorCode code, const std::exception& error) {
  Fail(file, req, code);
  TaskLogger(file, req).Exception("", error);
}

// Either byte order will do, and a listed 0 is not checked. A file that cannot be read fails the request.
Task<bool> CheckCrcAsync(fs::path path, Ref<ProgressFileInfo> file, Ref<DownloadRequest> req) {
  const std::uint32_t listed = file->FileEntry.Crc;
  if (listed == 0) co_return true;
  const auto calculate = [algorithm = req->CrcAlgorithm, path] { return algorithm->Calculate(path); };
  try {
    const std::uint32_t crc = req->WorkOnThreadPool ? co_await RunOnWorker(calculate) : calculate();
    TaskLogger(*file, *req).Debug(Format("crc {0} vs {1}", crc, listed));
    co_return crc == listed || crc == ReverseBytes(listed);
  } catch (const std::runtime_error& error) {
    Fail(*file, *req, CheckFileCrcException, error);
    co_return false;
  }
}

// Streams a body into a file beside the target, which is removed unless it is committed.
class FileDownloadHandler {
 public:
  FileDownloadHandler(fs::path targetWritePath, Ref<ProgressFileInfo> file)
      : target(std::move(targetWritePath)), path(target.string().append(kUnfinishedSuffix)), file(std::move(file)) {
    try {
      CreateFolders(target.parent_path());
      CreateEmptyFile(path);
    } catch (const IoError&) {
      // The stream fails to open, and the download with it.
    }
    stream.open(path, std::ios::binary | std::ios::trunc);
    this->file->Update(0, 0);
  }
  ~FileDownloadHandler() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }

  void ReceiveContentLength(std::int64_t contentLength) {
    if (!IsBeyondListedSize(contentLength)) file->Update(file->DownloadedSize, contentLength);
  }

  bool ReceiveData(std::string_view data) {
    const std::int64_t received = file->DownloadedSize + std::ssize(data);
    if (IsBeyondListedSize(received) || !stream.write(data.data(), std::ssize(data))) return false;
    file->Update(received, file->ActualDownloadSize);
    return true;
  }

  // Says whether everything was written.
  bool Close() {
    stream.close();
    return !stream.fail();
  }

  const fs::path& Path() const { return path; }
  void Commit() const { fs::rename(path, target); }

 private:
  bool IsBeyondListedSize(std::int64_t size) const { return file->FileEntry.Size > 0 && size > file->FileEntry.Size; }

  fs::path target;
  fs::path path;
  Ref<ProgressFileInfo> file;
  std::ofstream stream;
};

DownloadErrorCode NoteNetworkError(ProgressFileInfo& file, const Logger& logger) {
  file.IsNetworkError = true;
  logger.Error(Format("Error={0}", DownloadFileNetworkFailed));
  return DownloadFileNetworkFailed;
}

DownloadErrorCode NoteHttpError(ProgressFileInfo& file, int status, const Logger& logger) {
  const DownloadErrorCode code = status == kNotFound ? DownloadFileNotFound : DownloadFileHttpFailed;
  file.IsHttpError = true;
  file.HttpStatusCode = status;
  logger.Error(Format("Error={0} HttpStatus={1}", code, status));
  return code;
}

// One attempt. Throws Cancelled when the request is stopped.
Task<DownloadErrorCode> FileDownloadTask(Ref<ProgressFileInfo> file, Ref<DownloadRequest> req, std::string baseUrl) {
  const Logger logger = TaskLogger(*file, *req);
  const FileEntry& entry = file->FileEntry;
  HttpRequest request{.url = baseUrl + "/" + Replace(UrlEncode(entry.GetPath()), "%2F", "/")};
  logger.Info("Get " + request.url);

  const auto handler = MakeRef<FileDownloadHandler>(req->TargetPath / entry.GetPath(), file);
  const std::weak_ptr receiver = handler.Shared();
  request.onContentLength = [receiver](std::int64_t length) {
    if (const auto live = receiver.lock()) live->ReceiveContentLength(length);
  };
  request.onData = [receiver](std::string_view data) {
    const auto live = receiver.lock();
    return live && live->ReceiveData(data);
  };
  const HttpResponse response = co_await SendHttp(std::move(request), req->Token());

  if (!handler->Close()) {
    logger.Exception(Format("Error={0} in FileDownloadHandler", DownloadFileException),
                     IoError("cannot write " + handler->Path().string()));
    co_return DownloadFileException;
  }
  if (response.IsHttpError()) co_return NoteHttpError(*file, response.status, logger);

  const bool isWhole = !response.IsError() && (entry.Size == 0 || file->DownloadedSize == entry.Size);
  const bool isIntact = isWhole && co_await CheckCrcAsync(handler->Path(), file, req);
  req->Token().ThrowIfCancelled();
  if (!isIntact) co_return NoteNetworkError(*file, logger);

  handler->Commit();
  file->IsCompleted = true;
  logger.Info(Format("-> Downloaded {0:N0} bytes", file->DownloadedSize));
  co_return None;
}

bool TryFailover(ProgressFileInfo& file, const DownloadRequest& req) {
  if (file.RetryCount >= req.MaxRetryCount || !(file.IsNetworkError || file.IsHttpError)) return false;
  ++file.RetryCount;
  file.IsNetworkError = file.IsHttpError = false;
  file.HttpStatusCode = 0;
  TaskLogger(file, req).Debug(Format("Failover RetryCount={0}", file.RetryCount));
  return true;
}

}  // namespace

Task<> FileCheckTask(Ref<ProgressFileInfo> file, Ref<DownloadRequest> req) {
  if (NoteIfStopped(*file, *req)) co_return;
  const Logger logger = TaskLogger(*file, *req);
  logger.Debug("Start task");
  try {
    const FileEntry& entry = file->FileEntry;
    const fs::path path = req->TargetPath / entry.GetPath();
    const bool exists = fs::exists(path);
    const std::int64_t length = exists ? fs::file_size(path) : 0;
    const bool isCurrent =
        exists && !entry.SkipFileChecker() && length == entry.Size && co_await CheckCrcAsync(path, file, req);
    if (NoteIfStopped(*file, *req)) co_return;

    file->IsCompleted = isCurrent;
    if (!isCurrent) file->EstimatedDownloadSize = entry.Size != 0 ? entry.Size : length;
    logger.Debug(isCurrent ? "-> Skip downloading" : "-> Need to download");
    logger.Debug("Finished task");
  } catch (const std::runtime_error& error) {
    Fail(*file, *req, CheckFileException, error);
  }
}

Task<> DownloadTask(Ref<ProgressFileInfo> file, Ref<DownloadRequest> req) {
  if (NoteIfStopped(*file, *req)) co_return;
  const Logger logger = TaskLogger(*file, *req);
  logger.Debug("Start task");
  try {
    for (Url url = req->Url.Clone();; url.Switch()) {
      const DownloadErrorCode code = co_await FileDownloadTask(file, req, url.Get());
      if (code == None) co_return logger.Debug("Finished task");
      if (!TryFailover(*file, *req)) co_return Fail(*file, *req, code);
    }
  } catch (const Cancelled&) {
    NoteIfStopped(*file, *req);
    logger.Debug("Canceled");
  } catch (const std::exception& error) {
    Fail(*file, *req, DownloadFileException, error);
  }
}

}  // namespace kest::FileDownloader
