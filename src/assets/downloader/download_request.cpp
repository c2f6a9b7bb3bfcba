#include "assets/downloader/download_request.h"

#include <chrono>

#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest::FileDownloader {
namespace {

// Only to tell the lines of two requests apart.
std::uint32_t NewRequestId() {
  constexpr std::chrono::nanoseconds kTick(100);
  return static_cast<std::uint16_t>(std::chrono::system_clock::now().time_since_epoch() / kTick);
}

}  // namespace

Logger::Logger(LogLevel level, std::uint32_t requestId) : logLevel(level), prefix(Format("[DL] #{0} ", requestId)) {}

Logger Logger::Tagged(std::string_view tag) const {
  Logger tagged = *this;
  tagged.prefix += Format("[{0}] ", tag);
  return tagged;
}

void Logger::Exception(std::string_view message, const std::exception& error) const {
  Write(LogLevel::Exception, Format("{0} :: {1}", message, error.what()));
}

void Logger::Write(LogLevel lineLevel, std::string_view message) const {
  if (lineLevel < logLevel) return;
  const std::string line = prefix + std::string(message);
  lineLevel >= LogLevel::Error ? LogError(line) : LogInfo(line);
}

Url Url::New(const List<std::string>& urls) {
  Url url;
  for (const std::string& base : urls) url.urls.push_back(TrimEnd(base, "/"));
  return url;
}

Url& Url::SetSubPath(std::string_view path) {
  subPath = Trim(path, "/");
  return *this;
}

std::string Url::Get() const { return subPath.empty() ? urls[index] : urls[index] + "/" + subPath; }

std::uint32_t Crc32FileAlgorithm::Calculate(const std::filesystem::path& file) const {
  return ReverseBytes(Crc32OfFile(file));
}

DownloadRequest::DownloadRequest(FileDownloader::Url url, std::filesystem::path targetPath,
                                 const List<FileEntry>& files, Ref<ICrcAlgorithm> crcAlgorithm)
    : RequestId(NewRequestId()),
      Url(std::move(url)),
      TargetPath(std::move(targetPath)),
      CrcAlgorithm(std::move(crcAlgorithm)),
      Progress(files) {}

DownloadRequest& DownloadRequest::SetCancellationToken(CancellationToken token) {
  cts = CancellationSource(CancellationToken::Linked(Token(), std::move(token)));
  return *this;
}

void DownloadRequest::SetCompleted() { End(DownloadState::Succeed, onCompleted); }

void DownloadRequest::SetCanceled() {
  End(DownloadState::Canceled, [this](const DownloadRequest&) {
    if (onCanceled) onCanceled();
  });
}

void DownloadRequest::SetError(DownloadErrorCode errCode) {
  if (InProgress()) ErrorCode = errCode;
  End(DownloadState::Failed, onError);
}

void DownloadRequest::Stop() {
  Log().Debug("Stopped");
  cts.Cancel();
}

void DownloadRequest::End(DownloadState state, const Callback& callback) {
  if (!InProgress()) return;
  State = state;
  Stop();
  if (callback) RunGuarded("a download's callback", [&] { callback(*this); });
}

}  // namespace kest::FileDownloader
