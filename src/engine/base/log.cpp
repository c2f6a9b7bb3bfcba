/*
 * Each line goes under one lock to the log file when there is one, to standard error, and to the
 * listeners in the order they registered. The lock also guards replacing the file and the listener
 * list. LibraryOutputToLog holds it for its whole life, so other threads' lines wait until its
 * destructor has put standard error back.
 */
#include "engine/base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kest {
namespace {

// Recursive, so that a listener may log from its callback, and a thread holding a
// LibraryOutputToLog may still log.
[[clang::no_destroy]] std::recursive_mutex mutex;
[[clang::no_destroy]] std::vector<const LogListener::Callback*> listeners;
// Never closed: a worker may log while the process ends.
std::FILE* logFile = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
  const std::scoped_lock lock(mutex);
  const int length = static_cast<int>(message.size());
  if (logFile) {
    std::fprintf(logFile, "%s%.*s\n", Prefix(level), length, message.data());
    std::fflush(logFile);
  }
  if (!logFile || level != LogLevel::Info) std::fprintf(stderr, "%s%.*s\n", Prefix(level), length, message.data());
  // Goes by index because a callback may register another listener, and the growing vector would
  // invalidate iterators.
  for (std::size_t i = 0; i < listeners.size(); ++i) (*listeners[i])(level, message);
}

bool LogToFile(std::string_view path) {
  // The log tells of the player's account, so it is hers alone.
  constexpr mode_t kPrivate = 0600;
  const int descriptor = open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivate);
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w");
  if (!file) {
    if (descriptor >= 0) close(descriptor);
    return false;
  }
  // The mode given to open counts only for a file it creates; one that already existed is narrowed
  // here.
  fchmod(descriptor, kPrivate);
  const std::scoped_lock lock(mutex);
  if (logFile) std::fclose(logFile);
  logFile = file;
  return true;
}

LibraryOutputToLog::LibraryOutputToLog() {
  mutex.lock();
  if (!logFile) return;
  std::fflush(stderr);
  savedStderr_ = dup(STDERR_FILENO);
  // Both descriptors now share one file offset, so what is printed follows the lines already
  // flushed.
  if (savedStderr_ >= 0) dup2(fileno(logFile), STDERR_FILENO);
}

LibraryOutputToLog::~LibraryOutputToLog() {
  if (savedStderr_ >= 0) {
    std::fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
  }
  mutex.unlock();
}

LogListener::LogListener(Callback callback) : callback_(std::move(callback)) {
  const std::scoped_lock lock(mutex);
  listeners.push_back(&callback_);
}

LogListener::~LogListener() {
  const std::scoped_lock lock(mutex);
  std::erase(listeners, &callback_);
}

}  // namespace kest
