#pragma once

#include "assets/downloader/download_request.h"
#include "engine/async/task.h"

// Brings files up to date from a list of base URLs. Requests run one after another, the files of each side by side.
namespace kest::FileDownloader {

// Throws std::logic_error when called twice without a Shutdown between.
void Initialize(Ref<ICrcAlgorithm> crcAlgorithm);
void Shutdown();

// Queues a request; it is taken up in a later frame. Throws NullError before Initialize.
Ref<DownloadRequest> Start(Url url, std::filesystem::path targetPath, const List<FileEntry>& files);
// The same, giving the request once it has ended, however it ended.
Task<Ref<DownloadRequest>> StartAsync(Url url, std::filesystem::path targetPath, List<FileEntry> files,
                                      std::function<void(Ref<DownloadRequest>)> initializer = {});

void PrintSystemInformation();

}  // namespace kest::FileDownloader
