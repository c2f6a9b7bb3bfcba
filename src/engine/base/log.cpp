#include "engine/base/log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace kest {
namespace {

[[clang::no_destroy]] std::recursive_mutex mutex;
[[clang::no_destroy]] std::vector<const LogListener::Callback*> listeners;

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
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
  for (std::size_t i = 0; i < listeners.size(); ++i) (*listeners[i])(level, message);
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
