#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "assets/downloader/progress_info.h"
#include "engine/async/cancellation.h"
#include "engine/base/enum.h"

namespace kest::FileDownloader {

enum class DownloadState { Waiting, Checking, Executing, Succeed, Canceled, Failed };

enum class DownloadErrorCode {
  None,
  CheckFileException,
  CheckFileCrcException,
  DownloadFileException,
  DownloadFileNetworkFailed,
  DownloadFileHttpFailed,
  DownloadFileNotFound,
};
KEST_ENUM(DownloadErrorCode, None, CheckFileException, CheckFileCrcException, DownloadFileException,
          DownloadFileNetworkFailed, DownloadFileHttpFailed, DownloadFileNotFound);

enum class LogLevel { Debug, Info, Warning, Error, Exception };

// Writes the lines of one request, or of one of its files.
class Logger {
 public:
  Logger(LogLevel level, std::uint32_t requestId);
  Logger Tagged(std::string_view tag) const;

  void Debug(std::string_view message) const { Write(LogLevel::Debug, message); }
  void Info(std::string_view message) const { Write(LogLevel::Info, message); }
  void Error(std::string_view message) const { Write(LogLevel::Error, message); }
  void Exception(std::string_view message, const std::exception& error) const;

 private:
  void Write(LogLevel lineLevel, std::string_view message) const;

  LogLevel logLevel;
  std::string prefix;
};

// Base URLs that offer the same files, and the one in use.
class Url {
 public:
  static Url New(const List<std::string>& urls);

  Url& SetSubPath(std::string_view path);
  std::string Get() const;
  void Switch() { index = (index + 1) % static_cast<int>(urls.size()); }
  // Starts at the first again.
  Url Clone() const { return New(urls).SetSubPath(subPath); }

 private:
  List<std::string> urls;
  std::string subPath;
  int index = 0;
};

class ICrcAlgorithm {
 public:
  virtual ~ICrcAlgorithm() = default;
  // May run on any thread. Throws when the file cannot be read.
  virtual std::uint32_t Calculate(const std::filesystem::path& file) const = 0;
};

// CRC-32 with its bytes in reverse order, as the bundle metas list it.
class Crc32FileAlgorithm : public ICrcAlgorithm {
 public:
  std::uint32_t Calculate(const std::filesystem::path& file) const override;
};

// One job: bring these files of the target folder up to date.
class DownloadRequest {
 public:
  using Callback = std::function<void(const DownloadRequest&)>;

  DownloadRequest(FileDownloader::Url url, std::filesystem::path targetPath, const List<FileEntry>& files,
                  Ref<ICrcAlgorithm> crcAlgorithm);

  // Settings, to be made in the frame in which the request is created.
  DownloadRequest& SetOnCompleted(Callback completed) { return Set(onCompleted, completed); }
  DownloadRequest& SetOnCanceled(std::function<void()> canceled) { return Set(onCanceled, canceled); }
  DownloadRequest& SetOnError(Callback error) { return Set(onError, error); }
  DownloadRequest& SetDebug(FileDownloader::LogLevel logLevel) { return Set(LogLevel, logLevel); }
  DownloadRequest& SetCancellationToken(CancellationToken token);
  DownloadRequest& UseThreadPool(bool useThreadPool) { return Set(WorkOnThreadPool, useThreadPool); }
  DownloadRequest& SetConcurrentRunningTaskCount(int taskCount) { return Set(ConcurrentRunningTaskCount, taskCount); }
  DownloadRequest& SetMaxRetryCount(int retryCount) { return Set(MaxRetryCount, retryCount); }

  CancellationToken Token() const { return cts.Token(); }
  bool InProgress() const { return State <= DownloadState::Executing; }
  bool IsStopped() const { return cts.IsCancelled(); }
  // The state follows when the running tasks have ended.
  void Cancel() { Stop(); }

  // The endings. Only the first counts.
  void SetCompleted();
  void SetCanceled();
  void SetError(DownloadErrorCode errCode);

  Logger Log() const { return {LogLevel, RequestId}; }

  const std::uint32_t RequestId;
  const FileDownloader::Url Url;
  const std::filesystem::path TargetPath;
  const Ref<ICrcAlgorithm> CrcAlgorithm;
  DownloadState State = DownloadState::Waiting;
  DownloadErrorCode ErrorCode = DownloadErrorCode::None;
  ProgressInfo Progress;
  FileDownloader::LogLevel LogLevel = FileDownloader::LogLevel::Info;
  bool WorkOnThreadPool = false;
  // 0 means no limit.
  int ConcurrentRunningTaskCount = 0;
  // For each file.
  int MaxRetryCount = 0;

 private:
  template <class T>
  DownloadRequest& Set(T& setting, T& value) {
    setting = std::move(value);
    return *this;
  }
  void Stop();
  void End(DownloadState state, const Callback& callback);

  CancellationSource cts;
  Callback onCompleted;
  std::function<void()> onCanceled;
  Callback onError;
};

}  // namespace kest::FileDownloader
