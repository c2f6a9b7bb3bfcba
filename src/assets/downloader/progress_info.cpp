/*
 * Sums up a download run in two phases: CollectToDownload picks the files still incomplete after
 * the check, and Update then recomputes the totals from those shared per-file records.
 * TotalPercent reads only what the last Update stored.
 */
#include "assets/downloader/progress_info.h"

#include "engine/text/strings.h"

namespace kest::FileDownloader {

FileEntry::FileEntry(std::string fileName, std::int64_t size, std::uint32_t crc)
    : FileEntry({}, std::move(fileName), size, crc) {}

// Outer slashes go, since GetPath puts its own between folder and name.
FileEntry::FileEntry(std::string_view relativePath, std::string fileName, std::int64_t size, std::uint32_t crc)
    : RelativePath(Trim(relativePath, "/\\")), FileName(std::move(fileName)), Size(size), Crc(crc) {}

ProgressInfo::ProgressInfo(const List<FileEntry>& files) {
  for (const FileEntry& file : files) Files.push_back(Share(ProgressFileInfo{file}));
}

void ProgressInfo::CollectToDownload() {
  DownloadFiles.emplace();
  for (const auto& file : Files) {
    if (!file->IsCompleted) DownloadFiles->push_back(file);
  }
  TotalDownloadFileCount = static_cast<int>(DownloadFiles->size());
  Update();
}

void ProgressInfo::Update() {
  if (!DownloadFiles) return;
  TotalDownloadBytes = DownloadedBytes = DownloadedFileCount = 0;
  for (const auto& file : *DownloadFiles) {
    // Until a size is announced the estimate stands in, so the total can shift during the run.
    TotalDownloadBytes += file->ActualDownloadSize > 0 ? file->ActualDownloadSize : file->EstimatedDownloadSize;
    DownloadedBytes += file->DownloadedSize;
    DownloadedFileCount += file->IsCompleted;
  }
}

float ProgressInfo::TotalPercent() const {
  if (!DownloadFiles) return 0;
  // An empty list compares 0 with 0 and gives 100.
  if (TotalDownloadBytes <= 0) return DownloadedFileCount == TotalDownloadFileCount ? 100 : 0;
  return static_cast<float>(static_cast<double>(DownloadedBytes) / TotalDownloadBytes) * 100;
}

}  // namespace kest::FileDownloader
