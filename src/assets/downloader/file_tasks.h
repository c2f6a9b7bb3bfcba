#pragma once

#include "assets/downloader/download_request.h"
#include "engine/async/task.h"

// The work on one file. These never fail: they record a problem in the file and the request.
namespace kest::FileDownloader {

// Marks the file complete when the copy in the target folder is up to date.
Task<> FileCheckTask(Ref<ProgressFileInfo> file, Ref<DownloadRequest> req);
// Tries one base URL after another. The copy in the target folder is only ever replaced by a whole, checked file.
Task<> DownloadTask(Ref<ProgressFileInfo> file, Ref<DownloadRequest> req);

}  // namespace kest::FileDownloader
