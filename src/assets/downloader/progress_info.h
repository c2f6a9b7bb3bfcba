#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/list.h"
#include "engine/base/ref.h"

namespace kest::FileDownloader {

struct FileEntry {
  FileEntry(std::string fileName, std::int64_t size, std::uint32_t crc);
  FileEntry(std::string_view relativePath, std::string fileName, std::int64_t size, std::uint32_t crc);

  // Below both the target folder and the URL.
  std::string GetPath() const { return RelativePath.empty() ? FileName : RelativePath + "/" + FileName; }
  // With nothing to check a copy against, the file is always downloaded.
  bool SkipFileChecker() const { return Size == 0 && Crc == 0; }

  std::string RelativePath;
  std::string FileName;
  // 0 when unknown.
  std::int64_t Size;
  std::uint32_t Crc;
};

struct ProgressFileInfo {
  const std::string& FileName() const { return FileEntry.FileName; }
  void Update(std::int64_t downloadedBytes, std::int64_t totalDownloadBytes) {
    DownloadedSize = downloadedBytes;
    ActualDownloadSize = totalDownloadBytes;
  }

  FileDownloader::FileEntry FileEntry;
  int RetryCount = 0;
  std::int64_t EstimatedDownloadSize = 0;
  // These are of the current attempt; the actual size is what the server announced.
  std::int64_t ActualDownloadSize = 0;
  std::int64_t DownloadedSize = 0;
  bool IsNetworkError = false;
  bool IsHttpError = false;
  std::int64_t HttpStatusCode = 0;

  bool IsError = false;
  bool IsCanceled = false;
  bool IsCompleted = false;
};

struct ProgressInfo {
  ProgressInfo() = default;
  explicit ProgressInfo(const List<FileEntry>& files);

  // Ends the check: what is not complete by now has to be downloaded.
  void CollectToDownload();
  void Update();
  // From 0 to 100: 0 until the check has ended, and 100 when it found nothing to download.
  float TotalPercent() const;

  List<Ref<ProgressFileInfo>> Files;
  std::optional<List<Ref<ProgressFileInfo>>> DownloadFiles;
  std::int64_t TotalDownloadBytes = 0;
  std::int64_t DownloadedBytes = 0;
  int TotalDownloadFileCount = 0;
  int DownloadedFileCount = 0;
};

}  // namespace kest::FileDownloader
