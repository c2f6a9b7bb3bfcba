#include "core/debug.h"

#include "engine/base/log.h"
#include "engine/text/format.h"

namespace kest::KeDebug {
namespace {

std::string Tagged(std::string_view message, std::string_view tag) {
  return tag.empty() ? std::string(message) : Format("[{0}] {1}", tag, message);
}

}  // namespace

void Log(std::string_view message) { LogInfo(message); }
void LogWarning(std::string_view message, std::string_view tag) { kest::LogWarning(Tagged(message, tag)); }
void LogError(std::string_view message, std::string_view tag) { kest::LogError(Tagged(message, tag)); }

}  // namespace kest::KeDebug
