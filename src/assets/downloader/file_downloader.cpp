#include "assets/downloader/file_downloader.h"

#include <bit>
#include <deque>
#include <thread>

#include "assets/downloader/file_tasks.h"
#include "assets/downloader/task_throttle.h"
#include "engine/async/stopwatch.h"
#include "engine/async/wait.h"
#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/text/format.h"

namespace kest::FileDownloader {
namespace {

using Files = List<Ref<ProgressFileInfo>>;
using FileTask = Task<> (*)(Ref<ProgressFileInfo>, Ref<DownloadRequest>);

std::int64_t Sum(const Files& files, std::int64_t ProgressFileInfo::* size) {
  std::int64_t sum = 0;
  for (const auto& file : files) sum += (*file).*size;
  return sum;
}

// Says whether the request may go on.
Task<bool> RunStage(Ref<DownloadRequest> req, Files files, FileTask task) {
  std::vector<std::function<Task<>()>> starters;
  for (const auto& file : files) starters.push_back([=] { return task(file, req); });
  co_await TaskThrottle::WhenAllThrottled(req->ConcurrentRunningTaskCount, std::move(starters));
  req->Progress.Update();
  if (!req->IsStopped()) co_return true;

  const bool failed = req->ErrorCode != DownloadErrorCode::None;
  req->Log().Info(failed ? "Canceled request due to error." : "Canceled request by calling Cancel()");
  req->SetCanceled();
  co_return false;
}

Task<> PollProgressAsync(Ref<DownloadRequest> req) {
  while (!req->IsStopped()) {
    req->Progress.Update();
    req->Log().Debug(Format("{0}%", req->Progress.TotalPercent()));
    co_await NextFrame();
  }
  req->Log().Debug("Stop polling progress");
}

Task<bool> DownloadAll(Ref<DownloadRequest> req, Stopwatch stopwatch) {
  const Logger log = req->Log();
  const Files files = *req->Progress.DownloadFiles;
  const std::int64_t estimate = Sum(files, &ProgressFileInfo::EstimatedDownloadSize);
  log.Info(Format(" |- Total {0} files will be downloaded.", files.size()));
  log.Info(Format(" |- Estimated size is {0:N0} bytes.", estimate));
  log.Info("Now, Starting to download.");
  req->State = DownloadState::Executing;
  PollProgressAsync(req);
  if (!co_await RunStage(req, files, DownloadTask)) co_return false;

  log.Info(Format("Downloading is finished. ({0:N0} ms)", stopwatch.ElapsedMilliseconds()));
  log.Info(Format(" |- Files={0}/{1}", files.size(), req->Progress.Files.size()));
  log.Info(Format(" |- Estimated size={0:N0} bytes", estimate));
  log.Info(Format(" |- Actual download size={0:N0} bytes", Sum(files, &ProgressFileInfo::ActualDownloadSize)));
  co_return true;
}

Task<> Process(Ref<DownloadRequest> req) {
  const Logger log = req->Log();
  log.Info("[!] Start to process request");
  if (req->IsStopped()) {
    log.Info("Canceled request without running any tasks.");
    co_return req->SetCanceled();
  }

  log.Info("Now, Checking files to download.");
  const Stopwatch stopwatch;
  req->State = DownloadState::Checking;
  if (!co_await RunStage(req, req->Progress.Files, FileCheckTask)) co_return;
  req->Progress.CollectToDownload();
  log.Info(Format("Checking is finished. ({0:N0} ms)", stopwatch.ElapsedMilliseconds()));

  if (req->Progress.DownloadFiles->empty()) {
    log.Info(" |- Already up to date, No files to download");
    log.Info("Skipped download stage.");
  } else if (!co_await DownloadAll(req, stopwatch)) {
    co_return;
  }
  log.Info(Format("[!] Completed request. ({0:N0} ms)", stopwatch.ElapsedMilliseconds()));
  req->SetCompleted();
}

class DownloadScheduler : public Component {
 public:
  static DownloadScheduler& Instance() {
    static Handle<DownloadScheduler> instance;
    if (!instance) {
      instance = Node::Create("OrvaneDownloadScheduler")->Add<DownloadScheduler>();
      instance->GetNode()->KeepAcrossScenes();
    }
    return *instance;
  }

  void Enqueue(Ref<DownloadRequest> req) {
    req->Log().Debug("Enqueued new request");
    requests.push_back(std::move(req));
  }

 private:
  void Update() override {
    if (!requests.empty() && running.IsDone()) running = Run();
  }

  Task<> Run() {
    while (!requests.empty()) {
      const Ref<DownloadRequest> req = requests.front();
      requests.pop_front();
      co_await Process(req);
    }
  }

  std::deque<Ref<DownloadRequest>> requests;
  Task<> running;
};

Ref<ICrcAlgorithm> algorithm;

}  // namespace

void Initialize(Ref<ICrcAlgorithm> crcAlgorithm) {
  if (algorithm) throw std::logic_error("FileDownloader is already initialized");
  algorithm = std::move(crcAlgorithm);
}

void Shutdown() { algorithm = nullptr; }

Ref<DownloadRequest> Start(Url url, std::filesystem::path targetPath, const List<FileEntry>& files) {
  if (!algorithm) throw NullError("Call Initialize() before Start()");
  const auto req = MakeRef<DownloadRequest>(std::move(url), std::move(targetPath), files, algorithm);
  DownloadScheduler::Instance().Enqueue(req);
  return req;
}

Task<Ref<DownloadRequest>> StartAsync(Url url, std::filesystem::path targetPath, List<FileEntry> files,
                                      std::function<void(Ref<DownloadRequest>)> initializer) {
  const Ref<DownloadRequest> req = Start(std::move(url), std::move(targetPath), files);
  if (initializer) initializer(req);
  while (req->InProgress()) co_await NextFrame();
  co_return req;
}

void PrintSystemInformation() {
  LogInfo("Architecture");
  LogInfo(Format("  |- Processor={0} threads", std::thread::hardware_concurrency()));
  LogInfo(Format("  |- IsLittleEndian={0}", std::endian::native == std::endian::little));
}

}  // namespace kest::FileDownloader
